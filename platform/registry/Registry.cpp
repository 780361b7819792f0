#include "platform/registry/Registry.h"

#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Report.h"
#include "platform/WindowsDirectory.h"
#include "platform/programs/ProgramLookup.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view RegistryFileName = "system.reg";
constexpr std::string_view LocalMachineName = "HKEY_LOCAL_MACHINE";
constexpr std::string_view SystemInformationKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr std::string_view SystemInformationValue = "PATH";

// Desktop tools that show what the machine is made of and what it is doing,
// the closest a Linux desktop comes to the system-information tool; the more
// complete ones first.
constexpr std::array<std::string_view, 6> SystemInformationPrograms = {
    "hardinfo",          "kinfocenter", "gnome-system-monitor", "mate-system-monitor",
    "xfce4-taskmanager", "lxtask",
};

struct OpenKeys
{
    std::mutex mutex;
    std::map<RegistryHandle, RegistryValues> values;
    RegistryHandle next = 1;
};

OpenKeys &openKeys()
{
    static OpenKeys keys;
    return keys;
}

RegistryHive builtInHive()
{
    RegistryHive hive;
    for (std::string_view program : SystemInformationPrograms) {
        if (const std::optional<std::filesystem::path> found = findOnPath(program)) {
            hive[std::string(SystemInformationKey)][std::string(SystemInformationValue)] =
                RegistryValue{REG_SZ, found->string() + '\0'};
            break;
        }
    }
    return hive;
}

// The hive of the registry file; the built-in one when there is no file. nullopt,
// with the reason reported, when the file cannot be read or is no regular file: a
// FIFO or a device in its place must neither hold the about box nor feed it without end.
std::optional<RegistryHive> loadHive()
{
    const std::filesystem::path file = registryFilePath();
    try {
        const std::optional<std::string> text = readRegularFile(file);
        if (!text)
            return builtInHive();
        return parseRegistryExport(*text);
    } catch (const Error &error) {
        report(error.what());
        return std::nullopt;
    }
}

std::string fullKeyPath(std::string_view subKey)
{
    std::string path(LocalMachineName);
    if (!subKey.empty()) {
        path += '\\';
        path += subKey;
    }
    return path;
}

// The values of the key at `path`: those the hive holds, none for a key that
// the hive only names as part of a longer path, nullopt for a key that is not there.
std::optional<RegistryValues> findKey(const RegistryHive &hive, const std::string &path)
{
    if (const auto key = hive.find(path); key != hive.end())
        return key->second;
    const std::string prefix = path + '\\';
    // Keys below the path sort right after it, whatever their case.
    const auto below = hive.lower_bound(prefix);
    if (below != hive.end() && below->first.size() >= prefix.size()) {
        const std::string_view start = std::string_view(below->first).substr(0, prefix.size());
        const RegistryNameLess less;
        if (!less(start, prefix) && !less(prefix, start))
            return RegistryValues{};
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path registryFilePath()
{
    return windowsDirectory() / RegistryFileName;
}

RegistryResult regOpenKeyEx(RegistryHandle root, std::string_view subKey, std::uint32_t options,
                            std::uint32_t access, RegistryHandle *result)
{
    if (root != HKEY_LOCAL_MACHINE)
        return ERROR_INVALID_HANDLE;
    if (options != 0 || !result)
        return ERROR_INVALID_PARAMETER;
    if ((access & ~KEY_READ) != 0)
        return ERROR_ACCESS_DENIED;
    const std::optional<RegistryHive> hive = loadHive();
    if (!hive)
        return ERROR_ACCESS_DENIED;
    std::optional<RegistryValues> values = findKey(*hive, fullKeyPath(subKey));
    if (!values && subKey.empty())
        values.emplace(); // the root is there even in an empty hive
    if (!values)
        return ERROR_FILE_NOT_FOUND;
    OpenKeys &keys = openKeys();
    const std::lock_guard lock(keys.mutex);
    *result = keys.next++;
    keys.values[*result] = std::move(*values);
    return ERROR_SUCCESS;
}

RegistryResult regQueryValueEx(RegistryHandle key, std::string_view valueName, std::uint32_t *type,
                               unsigned char *data, std::uint32_t *dataSize)
{
    OpenKeys &keys = openKeys();
    const std::lock_guard lock(keys.mutex);
    const auto open = keys.values.find(key);
    if (open == keys.values.end())
        return ERROR_INVALID_HANDLE;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    const auto value = open->second.find(valueName);
    if (value == open->second.end())
        return ERROR_FILE_NOT_FOUND;
    const std::string &bytes = value->second.data;
    if (type)
        *type = value->second.type;
    if (!dataSize)
        return ERROR_SUCCESS;
    const std::uint32_t available = *dataSize;
    *dataSize = static_cast<std::uint32_t>(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (bytes.size() > available)
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

RegistryResult regCloseKey(RegistryHandle key)
{
    OpenKeys &keys = openKeys();
    const std::lock_guard lock(keys.mutex);
    return keys.values.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace platform
