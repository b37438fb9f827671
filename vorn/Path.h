// SPDX-License-Identifier: MIT
// Path utilities: the current directory, taking paths apart, whether a file exists, making sure directories
// exist, and the running program's own file name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Vorn {

// The path separator of the platform.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The process's current directory; empty when it cannot be read.
std::string GetCurrentDir();
// Makes `path` the current directory; false when that fails.
bool SetCurrentDir(const std::string& path);

// The folder part of `path`: up to and including its last separator; empty when it has none.
std::string FolderOfPath(const std::string& path);
// True when `path` names an existing file that is not a directory.
bool IsExistingFile(const std::string& path);

#ifndef _WIN32
// The program `name` names: with a '/', the path itself; without, the first match in $PATH (the system's default
// search path when $PATH is unset). Only a regular file this user may execute counts; empty when there is none.
std::string FindProgram(std::string_view name);
#endif

// Appends the non-empty components of `path`, in order, to `components`.
void SplitPath(const std::string& path, std::vector<std::string>& components);
// Creates each component inside the path formed by the ones before it. The first component is taken to exist
// when it is "." or ".." (or a drive); any other first name is created too, below the current directory.
// Failures are passed over: every later component is still tried.
void CreateDirectoryChain(const std::vector<std::string>& components);
// Leaves an existing directory alone; creates a missing one with the directories above it. Reports nothing.
void EnsureDirectory(const std::string& path);

// The path of a UTF-8 text for the C++ library's files and streams. On Windows the library would take a plain
// text in the ANSI code page, so a text outside it would name another file or none.
std::filesystem::path FileSystemPath(const std::string& utf8);
// The same file's name however it was given: a relative name taken from the current directory, "." and ".."
// resolved by the text alone (links are not followed). The name as given when that fails.
std::string AbsolutePath(const std::string& path);

// The executable's path; empty when it cannot be read.
std::string GetExecutablePath();
// Its folder, up to and including the last separator; empty when it cannot be read.
std::string GetExecutableFolder();
// The executable's file name without its folder, extension kept; empty when it cannot be read.
std::string GetExecutableFileName();
// That file name without its last extension: "Quillrun.beta.exe" gives "Quillrun.beta".
std::string GetExecutableBaseName();
// The base-name rule on a given file name.
std::string BaseNameOf(const std::string& fileName);

} // namespace Vorn
