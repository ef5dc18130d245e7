#pragma once
// What the end-to-end tests share: the sample presentation's files, its
// reviewed images, when its walker stands still and where its pages are
// clicked.
#include <string>

#include "tests/support/Pictures.h"

namespace endtoend {

using testsupport::Difference;
using testsupport::Picture;
using testsupport::ReadPng;
using testsupport::WritePng;

// The engine build under test, "Pelmorix" or "Pelmora" (OZMAR_ENDTOEND_BUILD).
std::string Build();
bool Authoring();
// The engine library of the build, by absolute path.
std::string EngineLibraryPath();
// The compiled sample's archive for the build: sample.car for the authoring
// build, sample.cas for the player build, by absolute path.
std::string SampleArchive();

// The sample's start page and its 256-colour page as reviewed (PNG files
// kept beside the tests).  With OZMAR_WRITE_REVIEWED naming a folder, the
// tests write what they saw there under the same names, for review.
std::string ReviewedPath(const std::string& name);
Picture Reviewed(const std::string& name);
void OfferForReview(const std::string& name, const Picture& seen);
inline constexpr char kStartPage[] = "sample-start.png";
inline constexpr char kWalkPage[] = "sample-walk.png";
// The 256-colour page while the walker stands still on its way round, at
// each of its six stops (facing up and right, up and left, left, down and
// left, down, and down and right).
inline constexpr const char* kWalkerPages[] = {"sample-walker-1.png", "sample-walker-2.png", "sample-walker-3.png",
                                               "sample-walker-4.png", "sample-walker-5.png", "sample-walker-6.png"};
// The start page after a click into its name field and kTypedName typed,
// and the 256-colour page that the button then leads to, which greets the
// name ("Hello, Anna!"; without a name it says "Hello!").
inline constexpr char kTypedPage[] = "sample-typed.png";
inline constexpr char kTypedName[] = "Anna";
inline constexpr char kGreetedPage[] = "sample-greeted.png";
// When the walker sets out after the 256-colour page shows, and by when it
// has left its last stop after it set out, in milliseconds.
inline constexpr unsigned kWalkerOut = 2000;
inline constexpr unsigned kWalkerPastStops = 12500;

// The size of the sample's pages, and the middle of the start page's button
// that goes to the 256-colour page, in window coordinates (the page places
// its objects from the bottom: the button's POS(520, 40) is its lower left
// corner, 40 above the page's bottom edge).
inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;
inline constexpr int kGoX = 520 + 96 / 2;
inline constexpr int kGoY = kPageHeight - 40 - 40 / 2;
// A point on the start page's name field (its text's lower left corner is
// POS(40, 258)), where a person clicks to type into it.
inline constexpr int kNameX = 42;
inline constexpr int kNameY = kPageHeight - 258 - 12;

}  // namespace endtoend
