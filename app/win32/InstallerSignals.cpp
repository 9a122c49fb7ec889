/*
 * Turns a program folder into the names of the two machine-wide events and creates or opens them.
 * FolderKey makes the path full, drops trailing separators, lowercases it, hashes its UTF-8 bytes
 * with 64-bit FNV-1a and writes the hash as 16 hex digits; EndEventName and DoneEventName add that
 * key to a fixed prefix. OpenOrCreate builds the events' access rules from the SDDL string and
 * reports whether the event was already there: CreateSharedEvent ignores that, while
 * CreateNewSharedEvent hands back nothing for an event made earlier.
 */
#include "InstallerSignals.h"

#include <cstdint>
#include <cwchar>
#include <sddl.h>
#include <utility>
#include <vector>

namespace mz::win {

namespace {

// Full control for the system account, the administrators and the object's owner.
constexpr const wchar_t* SharedEventAccess = L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)";

// GetFullPathNameW returns the size it needs, terminator included, when the buffer is too small,
// so the loop grows the buffer and tries again; a length of zero means failure, and the folder is
// then used as given.
std::wstring FullPath(std::wstring_view folder) {
    std::wstring given(folder);
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return given;
        }
        if (length < full.size()) {
            return std::wstring(full.data(), length);
        }
        full.resize(length + 1);
    }
}

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

struct LocalFreeCall {
    void operator()(PSECURITY_DESCRIPTOR p) const noexcept { LocalFree(p); }
};

} // namespace

std::wstring FolderKey(std::wstring_view folder) {
    std::wstring path = FullPath(folder);
    // Makes "C:\App\" and "C:\App" give one key; the size check keeps a lone root separator.
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const char c : Utf8(path)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // Sixteen digits and the terminator; %016llx pads with zeros, so the key is always sixteen
    // characters long.
    wchar_t text[17] = {};
    std::swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::wstring EndEventName(std::wstring_view folder) {
    return L"Global\\MonitorZelnor.End." + FolderKey(folder);
}

std::wstring DoneEventName(std::wstring_view folder) {
    return L"Global\\MonitorZelnor.Done." + FolderKey(folder);
}

namespace {

// The event, and whether it was there before this call.
KernelHandle OpenOrCreate(const std::wstring& name, bool& existed) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // If the conversion fails, descriptor stays null and the event is made with default security
    // instead. owned frees the descriptor with LocalFree on return, after CreateEventW has used
    // it.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(SharedEventAccess, SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    const UniqueHandle<PSECURITY_DESCRIPTOR, LocalFreeCall> owned(descriptor);
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    KernelHandle event(
        CreateEventW(descriptor != nullptr ? &attributes : nullptr, TRUE, FALSE, name.c_str()));
    // Read straight after CreateEventW. ERROR_ALREADY_EXISTS means the handle refers to an event
    // that was already there.
    existed = GetLastError() == ERROR_ALREADY_EXISTS;
    return event;
}

} // namespace

KernelHandle CreateSharedEvent(const std::wstring& name) {
    bool existed = false;
    return OpenOrCreate(name, existed);
}

KernelHandle CreateNewSharedEvent(const std::wstring& name) {
    bool existed = false;
    KernelHandle event = OpenOrCreate(name, existed);
    return existed ? KernelHandle() : std::move(event);
}

KernelHandle OpenSharedEvent(const std::wstring& name, DWORD access) {
    return KernelHandle(OpenEventW(access, FALSE, name.c_str()));
}

std::wstring WidenFolder(std::string_view folder) {
    // Two passes: the first only measures the wide length, the second converts into a string of
    // that size. Empty input measures zero and gives an empty string.
    const int size =
        MultiByteToWideChar(1252, 0, folder.data(), static_cast<int>(folder.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(1252, 0, folder.data(), static_cast<int>(folder.size()), out.data(), size);
    return out;
}

} // namespace mz::win
