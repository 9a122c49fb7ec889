#pragma once
// What the program and the installers tell each other about one program folder, across the
// PC's user sessions: an installer asks every copy running from the folder to end (so that its
// files can be replaced or removed), and says when it is done (so that the copies it ended are
// started again). Both are named events in the machine-wide namespace, named after the folder.
#include "Handles.h"
#include "Win32.h"

#include <string>
#include <string_view>

namespace mz::win {

struct CloseHandleCall {
    void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using KernelHandle = UniqueHandle<HANDLE, CloseHandleCall>;

// The folder's part of the names: the same for every spelling of one folder (letter case, a
// trailing separator, "." and ".." parts).
std::wstring FolderKey(std::wstring_view folder);

// Signalled by an installer: every copy running from the folder ends, as its menu's "Fechar"
// ends it. The running copy owns it; it is there while a copy runs.
std::wstring EndEventName(std::wstring_view folder);
// Signalled by an installer when it is done with the folder, whether it succeeded or not: the
// copies it ended are started again.
std::wstring DoneEventName(std::wstring_view folder);

// The named event, opened, or created (manual-reset, not signalled) when there is none. The
// system account, the administrators and the creator may signal it, so that an installer in any
// session, run by any of them, reaches a copy in the user's.
KernelHandle CreateSharedEvent(const std::wstring& name);
// The same, only when this call creates it: empty when someone made it before (whoever that is
// could signal it at will).
KernelHandle CreateNewSharedEvent(const std::wstring& name);
// The named event when it exists; an empty handle when not.
KernelHandle OpenSharedEvent(const std::wstring& name, DWORD access);

// A folder given in Windows-1252, as the program has it.
std::wstring WidenFolder(std::string_view folder);

} // namespace mz::win
