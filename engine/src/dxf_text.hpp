#pragma once
// The text codes of DXF strings turned into plain UTF-8. Internal to the reader.

#include <string>
#include <string_view>
#include <vector>

namespace veridraft::dxf {

// A TEXT or ATTRIB string: "%%c" ⌀, "%%d" °, "%%p" ±, "%%%" %, "%%nnn" the character nnn,
// the underline/overline toggles dropped; "\U+XXXX" the Unicode character.
std::string single_line_text(std::string_view raw);

// An MTEXT string as its lines: "\P" breaks lines; "\~" a space; "\\", "\{", "\}" the character;
// "\S a^b;" stacked as "a/b"; font, height, width, colour, tracking, alignment and the underline
// family of codes and the grouping braces are dropped; "%%" codes and "\U+XXXX" as in TEXT.
std::vector<std::string> mtext_lines(std::string_view raw);

}  // namespace veridraft::dxf
