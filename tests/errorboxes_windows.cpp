#include "errorboxes.h"

#include <windows.h>

namespace {

struct Answering
{
    QSet<quintptr> *answered;
    QStringList *texts;
};

// A message box is a dialog of the system's class "#32770" whose text is
// the static control 0xFFFF.
BOOL CALLBACK answer(HWND window, LPARAM state)
{
    auto *answering = reinterpret_cast<Answering *>(state);
    wchar_t className[8] = {};
    if (!IsWindowVisible(window) || GetClassNameW(window, className, 8) == 0
        || wcscmp(className, L"#32770") != 0 || answering->answered->contains(quintptr(window)))
        return TRUE;
    wchar_t text[1024] = {};
    GetDlgItemTextW(window, 0xFFFF, text, 1024);
    answering->answered->insert(quintptr(window));
    answering->texts->append(QString::fromWCharArray(text));
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

} // namespace

// The box runs a loop of its own, which still hands this thread's timers
// their events.
ErrorBoxes::ErrorBoxes()
{
    m_timer.callOnTimeout([this] {
        Answering answering {&m_answered, &m_texts};
        EnumThreadWindows(GetCurrentThreadId(), answer, reinterpret_cast<LPARAM>(&answering));
    });
    m_timer.start(50);
}

bool ErrorBoxes::areShown()
{
    return true;
}
