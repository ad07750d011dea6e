#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// The file system's own name for a file, the same through every path, symlink and hard link that reaches it:
// device and inode on Linux, volume serial number and file index on Windows.
struct FileIdentity
{
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool operator== (const FileIdentity& other) const { return volume == other.volume && index == other.index; }
    bool operator!= (const FileIdentity& other) const { return ! (*this == other); }
    bool operator<(const FileIdentity& other) const
    {
        return volume < other.volume || (volume == other.volume && index < other.index);
    }
};

// Follows symlinks; nothing when the file does not exist or cannot be looked at.
std::optional<FileIdentity> identityOf (const juce::File& file);

// True when both paths reach one file: by identity when both exist, otherwise by their paths with every link
// of the folders resolved (and, on Windows, letter case ignored, as its file systems do).
bool isSameFile (const juce::File& a, const juce::File& b);
