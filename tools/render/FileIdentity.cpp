/*
 * Tells whether two paths lead to the same file by asking the file system for its identity, and
 * falls back to comparing resolved paths when either one has none. The fallback also works for
 * files still to be created, because resolvedPath resolves the part of the path that exists and
 * appends the rest.
 */
#include "FileIdentity.h"

#if JUCE_WINDOWS
#include <windows.h>

#include <iterator>
#else
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace
{
#if JUCE_WINDOWS
// A handle that reads only the file's attributes; FILE_FLAG_BACKUP_SEMANTICS lets it open folders too.
struct AttributeHandle
{
    // Access 0 asks for no right to read or write the data, and the three share flags let the open
    // succeed beside other programs that have the file open for reading, writing or deletion.
    explicit AttributeHandle (const juce::File& file)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~AttributeHandle()
    {
        if (isOpen())
            CloseHandle (handle);
    }
    // A copy would close the same handle a second time.
    AttributeHandle (const AttributeHandle&) = delete;
    AttributeHandle& operator= (const AttributeHandle&) = delete;

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

    HANDLE handle;
};

// The final path of an existing file or folder, with its links and junctions resolved.
std::optional<juce::String> finalPathOf (const juce::File& file)
{
    const AttributeHandle opened (file);
    if (! opened.isOpen())
        return std::nullopt;
    wchar_t path[32768];
    const auto length = GetFinalPathNameByHandleW (opened.handle, path, (DWORD) std::size (path), FILE_NAME_NORMALIZED);
    // Zero means failure. When the buffer is too small, the call returns the size it needs
    // instead, so a length that reaches the buffer's size is no valid path either.
    if (length == 0 || length >= std::size (path))
        return std::nullopt;
    return juce::String (path, (size_t) length);
}

bool pathsMatch (const juce::String& a, const juce::String& b)
{
    return a.equalsIgnoreCase (b);
}
#else
std::optional<juce::String> finalPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;
    return juce::String::fromUTF8 (resolved);
}

bool pathsMatch (const juce::String& a, const juce::String& b)
{
    return a == b;
}
#endif

// The path with its folder's links resolved as far as the folder exists.
juce::String resolvedPath (const juce::File& file)
{
    // If /link points to /data and /data/new does not exist, /link/new/a.wav fails here, and so
    // does /link/new; /link resolves to /data, and the names are added back to give
    // /data/new/a.wav.
    if (const auto path = finalPathOf (file))
        return *path;
    const auto parent = file.getParentDirectory();
    // A root is its own parent, so the recursion has to stop here.
    if (parent == file)
        return file.getFullPathName();
    return juce::File (resolvedPath (parent)).getChildFile (file.getFileName()).getFullPathName();
}
} // namespace

std::optional<FileIdentity> identityOf (const juce::File& file)
{
#if JUCE_WINDOWS
    const AttributeHandle opened (file);
    BY_HANDLE_FILE_INFORMATION info;
    if (! opened.isOpen() || GetFileInformationByHandle (opened.handle, &info) == 0)
        return std::nullopt;
    // The index comes in two 32-bit halves: high 1 and low 2 make 4294967298. The cast before the
    // shift keeps the high half from being lost.
    return FileIdentity{ info.dwVolumeSerialNumber,
                         (std::uint64_t) info.nFileIndexHigh << 32 | (std::uint64_t) info.nFileIndexLow };
#else
    // stat, unlike lstat, looks through a symlink at the file it points to.
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return FileIdentity{ (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino };
#endif
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // An identity is missing when a path does not exist or cannot be examined; one missing
    // identity is enough to fall back to the paths.
    const auto idA = identityOf (a), idB = identityOf (b);
    if (idA && idB)
        return *idA == *idB;
    return pathsMatch (resolvedPath (a), resolvedPath (b));
}
