// Paths as projects store them and paths of this machine.
//
// Project data and the folders the player works with are kept in the stored
// form of the projects: "\" or "/" as separators, perhaps a drive letter
// ("c:\temp\", "bmp\12.bmp"). NativePath is the one place that turns such a
// path into a path of this machine; every file operation goes through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::os {

// "\" becomes "/", and a leading drive letter ("c:") is dropped, so that
// "c:\temp\a.txt" names "/temp/a.txt" and "bmp\12.bmp" names "bmp/12.bmp".
std::string NativePath(std::string_view stored);

// True when the path names a root of its own: it begins with a separator or
// carries a drive letter.
bool IsRootedPath(std::string_view stored);

// Joins a relative path from project data under folder. The relative part
// is split at "\" and "/"; empty and "." parts are skipped and ".." removes
// the part before it. Answers nullopt when the path has a drive letter or
// when ".." would climb above folder. The result keeps folder as given and
// joins the parts with "\" (the stored form).
std::optional<std::string> JoinConfined(std::string_view folder, std::string_view relative);

// A name from a project made safe as one file name: letters, digits, "-",
// "_", blank and "." (not as the first character) are kept, every other
// byte becomes "%" and two upper-case hex digits. Distinct names give
// distinct file names; the result never contains a separator and is never
// "." or "..".
std::string EscapeFileName(std::string_view name);

}  // namespace kv::os
