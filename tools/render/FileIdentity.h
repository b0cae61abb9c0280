#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>

/** Which file a name reaches, so that names are compared as files rather than as text: a
    symbolic link, a hard link, a name through a linked folder and the file's own name all reach
    the same one. */
class FileIdentity
{
public:
    /** An existing file or folder is known by its device and inode (what
        std::filesystem::equivalent compares); a name nothing exists at yet by its path with
        every linked folder on the way followed, which is where a file of that name will appear. */
    static FileIdentity of (const juce::File& file);

    bool exists() const noexcept { return existing; }

    bool operator== (const FileIdentity& other) const noexcept;
    bool operator!= (const FileIdentity& other) const noexcept { return ! (*this == other); }
    bool operator< (const FileIdentity& other) const noexcept;

private:
    FileIdentity() = default;

    bool existing = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolvedPath;
};
