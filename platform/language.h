// The language of the tools' messages: Japanese when the user's default language is
// Japanese, English for every other.
#pragma once

#include "win32.h"

constexpr LANGID kLangJapanese = 0x0411;

inline bool Japanese() { return GetUserDefaultLangID() == kLangJapanese; }
