// The gradation editor's fixed German texts (Windows-1252): the toolbar's
// tooltips and the help mode's texts.
#include "VeviVevade/color/gradationeditor/GradationEditorTexts.h"

// The numbers are the ID_GC_ commands from GradationEditorResources.h written out, so a change
// there has to be repeated here. The cases stand in toolbar order. The result points to a string
// literal: it is not to be freed, and an unknown command gives an empty string rather than null.
const char* GradationTooltip(unsigned command) {
    switch (command) {
        // For a switch, the text names the state when pressed and adds the released state in
        // brackets.
        case 32785: return "Achsen in % (aus = 0...255)";
        case 32784: return "Gitter einblenden";
        case 32786: return "Alle Kan\xE4le anzeigen (nicht aktive punktiert)";
        case 32825: return "Glatte Kurve (aus = Linienzug)";
        case 32805: return "Luminanz (bei Graukanal Farbver\xE4nderung minimieren)";
        case 32818: return "Tonwert";
        case 32787: return "Roter Kanal";
        case 32788: return "Gr\xFCner Kanal";
        case 32789: return "Blauer Kanal";
        case 32790: return "Steuerpunkt einf\xFCgen (auto)";
        case 32792: return "Steuerpunkt entfernen (auto)";
        case 32793: return "Selektierten Steuerpunkt entfernen";
        default: return "";
    }
}

// helpCase is a numbering of its own, not a command or control id. Cases 4 to 15 follow the twelve
// toolbar buttons, so case 8 is image 4, luminance. Then come the mirror buttons (16, 17), the
// nudge buttons up, down, left and right (18 to 21), the three preset sources (22 to 24), and
// Save, Delete and View (26 to 28).
const char* GradationHelpText(int helpCase) {
    switch (helpCase) {
        case 4:
            return "Achsenbeschriftung von 0...255 auf 0...100 % umschalten.";
        case 5:
            return "Gitter ein / ausblenden.";
        case 6:
            return "Alle 4 Gradationskurven anzeigen.";
        case 7:
            return "EIN: Steuerpunkte durch glatte Kurve verbinden.\nAUS: durch gerade Linien verbinden.";
        case 8:
            return "Farbe bei Luminanz\xE4nderung beibehalten (Graukanal).\n\nZum Testen bzw. besseren Verst\xE4ndnis: \nDiagonale von li / o nach re / u im Graukanal erzeugt ein Negativ. Wenn Knopf ein bleiben die Farben jedoch gleich und nur die Helligkeit wird ver\xE4ndert.";
        case 9:
            // The four channel texts differ in their first line and repeat the rest, so a change
            // to the dragging or key-repeat advice belongs in cases 9 to 12 alike. The delay of
            // 0.25 seconds is also quoted in cases 18 to 21.
            return "TONWERT( Grau-)KANAL aktivieren.\n\nSteuerpunkte k\xF6nnen durch Ziehen mit der Maus verschoben werden, bzw. mit den auf / ab / links / rechts Kn\xF6pfen. \nBei Kn\xF6pfen Autorepeat nach 0,25 sec Verz\xF6gerung.";
        case 10:
            return "ROTKANAL aktivieren.\n\nSteuerpunkte k\xF6nnen durch Ziehen mit der Maus verschoben werden, bzw. mit den auf / ab / links / rechts Kn\xF6pfen. \nBei Kn\xF6pfen Autorepeat nach 0,25 sec Verz\xF6gerung.";
        case 11:
            return "GR\xDCNKANAL aktivieren.\n\nSteuerpunkte k\xF6nnen durch Ziehen mit der Maus verschoben werden, bzw. mit den auf / ab / links / rechts Kn\xF6pfen. \nBei Kn\xF6pfen Autorepeat nach 0,25 sec Verz\xF6gerung.";
        case 12:
            return "BLAUKANAL aktivieren.\n\nSteuerpunkte k\xF6nnen durch Ziehen mit der Maus verschoben werden, bzw. mit den auf / ab / links / rechts Kn\xF6pfen. \nBei Kn\xF6pfen Autorepeat nach 0,25 sec Verz\xF6gerung.";
        case 13:
            // The literal is split after \xFC because a hex escape takes in every hex digit that
            // follows, and the c of "ckes" is one. Joined up, it would be read as \xFCC, which
            // does not fit a char. The same split is needed wherever an escape comes before a
            // letter from a to f, in either case.
            return "AUTOMATISCH STEUERPUNKT EINF\xDCGEN.\n\nDer Punkt wird in der H\xE4lfte des gr\xF6\xDFten Teilst\xFC" "ckes eingef\xFCgt; vorl\xE4ufig auch im Kurvenmodus auf der Geraden.\n\nSteuerpunkte k\xF6nnen auch durch RECHTSCLICK im Diagramm eingef\xFCgt werden.";
        case 14:
            return "AUTOMATISCH STEUERPUNKT ENFERNEN.\n\nDer Punkt wird aus dem kleinsten Teilst\xFC" "ck entfernt.\n\nSteuerpunkte k\xF6nnen auch durch DOPPELCLICK im Diagramm entfernt werden.";
        case 15:
            return "SELEKTIERTEN STEUERPUNKT ENTFERNEN.\n\nSteuerpunkte k\xF6nnen auch durch DOPPELCLICK im Diagramm entfernt werden.\nEinfacher LINKSCLICK selektiert den Punkt (f\xFCr Verschieben, Pos-Anzeige etc.)";
        case 16:
            return "HORIZONTAL SPIEGELN der aktiven Steuerpunkte.";
        case 17:
            return "VERTIKAL SPIEGELN der aktiven Steuerpunkte.";
        case 18:
            return "Selektierten STEUERPUNKT 1 Pixel NACH OBEN verschieben.\nAutorepeat nach 0,25 sec.";
        case 19:
            return "Selektierten STEUERPUNKT 1 Pixel NACH UNTEN verschieben.\nAutorepeat nach 0,25 sec.";
        case 20:
            return "Selektierten STEUERPUNKT 1 Pixel NACH LINKS verschieben.\nAutorepeat nach 0,25 sec.";
        case 21:
            return "Selektierten STEUERPUNKT 1 Pixel NACH RECHTS verschieben.\nAutorepeat nach 0,25 sec.";
        case 22:
            return "Dorvik-PRESETS auflisten.\n\nLaden des Presets durch einfaches Anclicken des Listeneintrages.\n\nDiese Eintr\xE4ge k\xF6nnen hier nicht gel\xF6scht werden, und es k\xF6nnen keine aktuellen Filtereinstellungen hier gespeichert werden.\n(Nur mauell z. B. im Explorer).";
        // Matches UpdatePresetButtons, which disables Save and Delete for this source.
        case 23:
            return "USER-PRESETS auflisten.\n\nLaden des Presets durch einfaches Anclicken des Listeneintrages.\n\nSelektierter Eintrag kann gel\xF6scht werden (R\xFC" "ckfrage).\nBeim Speichern wird nach Dateiname gefragt.";
        case 24:
            return "TEMP-PRESETS auflisten.\n\nLaden des Presets durch einfaches Anclicken des Listeneintrages.\n\nSelektierter Eintrag kann gel\xF6scht werden (keine R\xFC" "ckfrage).\nBeim Speichern wird automatisch ein Dateiname erzeugt.";
        // OnDeletePreset behaves as described here and in case 27: it asks before deleting a user
        // preset and removes a temp preset at once.
        case 26:
            return "Aktuelle Gradationskurven als Preset-Datei (.fp2) SPEICHERN.\n\nF\xFCr den Temp-Ordner wird automatisch ein Dateiname erzeugt.\n\nIm Dorvik-Ordner kann nicht gespeichert werden, da f\xFCr Dorvik-Presets reserviert.\n";
        case 27:
            return "Selektierte Preset-Datei L\xD6SCHEN.\n\nTemp-Presets werden ohne R\xFC" "ckfrage gel\xF6scht.\nBei User-Presets wird r\xFC" "ckgefragt.\n\nDorvik-Presets k\xF6nnen hier nicht gel\xF6scht werden (nur durch L\xF6schen der Datei z. B. im Explorer).";
        case 28:
            // The split after \xD6 is needed because the F that follows is a hex digit.
            return "Selektierte Preset-Datei mit Wordpad \xD6" "FFNEN.\n\nNur f\xFCr Tester; entf\xE4llt in QV-Version.";
        // Reached by 25, which has no text, and by numbers outside 4 to 28; the caller gets an
        // empty string.
        default: return "";
    }
}

