/*
 * Builds a key for the file a name reaches: device and inode when stat succeeds, otherwise the
 * path with existing links on the way resolved. Ordering compares the existing flag first, so the
 * key of an existing file never equals that of a name with nothing there. Equality is derived from
 * the ordering so that it agrees with how std::map compares keys.
 */
#include "FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>
#include <tuple>

FileIdentity FileIdentity::of (const juce::File& file)
{
    FileIdentity identity;
    const std::string path = file.getFullPathName().toStdString();
    struct stat status {};

    // stat follows symbolic links, so a link and its target get the same device and inode.
    if (::stat (path.c_str(), &status) == 0)
    {
        identity.existing = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        return identity;
    }

    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical (std::filesystem::path (path), error);
    // If resolving fails, the path text as given is the key.
    identity.resolvedPath = error ? path : resolved.string();
    return identity;
}

bool FileIdentity::operator== (const FileIdentity& other) const noexcept
{
    return ! (*this < other) && ! (other < *this);
}

bool FileIdentity::operator< (const FileIdentity& other) const noexcept
{
    // Non-existing entries keep device and inode at 0, so only resolvedPath tells them apart;
    // existing ones leave resolvedPath empty.
    return std::tie (existing, device, inode, resolvedPath) < std::tie (other.existing, other.device, other.inode, other.resolvedPath);
}
