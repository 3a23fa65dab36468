#!/bin/bash
# The tag shapes that the unit tests replay (tests/support/tag_pages.h) read as parse5
# reads them, in windows-1252 and in Shift_JIS: each page's last body tag is the body's
# exactly where the table says so. Fails, naming what to install, without node or parse5.
# Usage: tag_shapes_test.sh TAG_SHAPES_PRINT SOURCE_DIR
set -u
print=$1 top=$2
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
command -v node >/dev/null || { echo "FAILED: no node (sudo apt-get install nodejs)"; exit 1; }
node -e "require('parse5')" 2>/dev/null || { echo "FAILED: no parse5 for node (sudo apt-get install node-parse5)"; exit 1; }
"$print" | node "$top/tests/e2e/tag_shapes.js"
