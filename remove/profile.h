// The remove tool as the batch driver sees it.
#pragma once

#include "driver.h"
#include "logo.h"

extern const ToolProfile kRemoveTool;
// The tool's logo, made at build time from logo.txt.
extern const LogoBitmap kRemoveLogo;
