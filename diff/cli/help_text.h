// The help page's text, made by the build from diff/doc/help_page.txt, the one source of the
// help page and of the manual page kumulodiff.1.
#pragma once

#include <string_view>

// UTF-8 text, every line ended by "\n".
extern const std::string_view kHelpText;
