// SPDX-License-Identifier: MIT
#include "config/Settings.h"

#include "vorn/RegularFile.h"
#include "vorn/log/Log.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace Config {

namespace {

// Turns an ini file into a Settings value, falling back to the defaults whenever the file can't be
// used. LoadSettings reads the bytes under a size cap and hands them to ParseSettings; a refused
// read or a parse error goes through Ignore, which logs the reason and returns default settings.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Why a settings file was not read, for the log.
const char* RefusalReason(Vorn::OwnFileRead result)
{
    switch (result) {
    case Vorn::OwnFileRead::Link:
        return "a symbolic link";
    case Vorn::OwnFileRead::NotRegular:
        return "not a regular file";
    case Vorn::OwnFileRead::NotOwn:
        return "owned by another user";
    case Vorn::OwnFileRead::TooLarge:
        // Spells out kMaxSettingsFile, so the two must change together.
        return "larger than 64 KiB";
    case Vorn::OwnFileRead::Read:
    case Vorn::OwnFileRead::Missing:
    case Vorn::OwnFileRead::Unreadable:
        break;
    }
    // Only Unreadable gets here from LoadSettings, which deals with Read and Missing before asking
    // for a reason.
    return "unreadable";
}

Settings Ignore(const std::string& path, const std::string& reason, std::string* ignored)
{
    Vorn::CLogError().Format("%s Settings Ignored. %s: %s", "Config::LoadSettings", path.c_str(), reason.c_str());
    if (ignored)
        *ignored = reason;
    return {};
}

} // namespace

bool ParseSettings(std::string_view text, Settings& settings, std::string& error)
{
    // Reset before parsing, so a failed parse leaves the defaults and not a caller's earlier
    // values.
    settings = Settings{};
    error.clear();
    // Editors on Windows start a UTF-8 file with a byte order mark.
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    boost::property_tree::ptree tree;
    try {
        std::istringstream stream{std::string(text)};
        boost::property_tree::ini_parser::read_ini(stream, tree);
    } catch (const boost::property_tree::ini_parser_error& parseError) {
        error = "line " + std::to_string(parseError.line()) + ": " + parseError.message();
        return false;
    } catch (const std::exception& otherError) {
        // Must follow the ini_parser_error handler, whose type derives from std::exception; here
        // there is no line number to report.
        error = otherError.what();
        return false;
    }
    // Names match case-sensitively. Without the section or key the default stays, while "Find="
    // stores an empty string, meaning no key.
    if (const auto hotkey = tree.get_child_optional("Hotkey")) {
        if (const auto find = hotkey->get_optional<std::string>("Find"))
            settings.findKey = *find;
    }
    return true;
}

Settings LoadSettings(const std::string& path, std::string* ignored)
{
    if (ignored)
        ignored->clear();
    std::string bytes;
    const Vorn::OwnFileRead read = Vorn::ReadOwnFile(path, kMaxSettingsFile, bytes);
    // A missing file is normal: nothing is logged and `ignored` stays empty.
    if (read == Vorn::OwnFileRead::Missing)
        return {};
    if (read != Vorn::OwnFileRead::Read)
        return Ignore(path, RefusalReason(read), ignored);
    Settings settings;
    std::string error;
    if (!ParseSettings(bytes, settings, error))
        return Ignore(path, "malformed, " + error, ignored);
    return settings;
}

} // namespace Config
