// Locations and folders: telling relative locations from absolute ones,
// URL-style locations to stored-form paths, "%20" decoding and the
// temporary folder. These are operations of the utilities object that use
// none of its state (the control calls them before any singleton exists),
// so they are free functions here. Paths stay in the stored form ("\"
// separators); kv::os::NativePath turns them into paths of this machine.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// False when the text begins with "\" or "/", has ":" as its second
// character, or begins with "http:" or "file:" in any letter case.
bool IsRelativeUrl(std::string_view text);
// False when the path begins with "\" or has ":" as its second character.
bool IsRelativePath(std::string_view path);
// Every "/" becomes "\".
std::string UrlToPath(std::string_view text);
// Every "%20" becomes one blank; no other escape is decoded.
std::string DecodeSpaces(std::string_view text);
// True for a web address: it begins with "http:" or "https:" in any
// letter case (both are fetched alike).
bool IsRemoteFolder(std::string_view folder);
// True when the location names a folder of this machine (an unpacked
// project).
bool IsLocalFolder(std::string_view location);
// A location that names a folder of this machine ends in a separator, so
// that its folder part is that folder ("demo" becomes "demo/", "." "./");
// any other location comes back as it is.
std::string FolderLocation(std::string location);

}  // namespace kv
