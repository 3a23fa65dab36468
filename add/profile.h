// The add tool as the batch driver sees it.
#pragma once

#include "driver.h"

extern const ToolProfile kAddTool;
