#!/bin/sh
# Remakes TestHelp.chm, the compiled help file of the platform's help tests,
# from the pages beside this script (chmcmd comes with Debian's fp-utils):
#   cd tests/Platform/help/data && ./make-test-help.sh
set -e
cd "$(dirname "$0")"
chmcmd --no-html-scan TestHelp.hhp
