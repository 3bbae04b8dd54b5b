#pragma once

#include <span>

namespace app {

// One built-in app text.
struct BuiltinText {
    const char* key;
    const char* text;
};

// The built-in texts of one language, as written: a language may lack a few
// keys, which Resources completes from English.
struct BuiltinLanguage {
    const char* code;
    std::span<const BuiltinText> texts;
};

// The app's built-in texts in all their languages, English first. The texts
// carry no blanks of their own at either end; "\n" is a line break.
std::span<const BuiltinLanguage> builtinTexts();

} // namespace app
