// What a Windows screen reader finds in the program's window, asked through
// UI Automation from a process of its own, as a screen reader asks. Built for
// Windows with the program; tst_uiautomation runs it under Wine beside it.
//
//     uiatree [NAME VALUE]
//
// Finds the window titled "Colour Explorer" (waiting for it a while) and
// prints it and then each of its children, one a line, tab-separated: the
// control type, the name, the full description and, for a control with the
// RangeValue pattern, its value, minimum and maximum (see rangeValue()).
// With NAME and VALUE it first sets the value of the child so named through
// that pattern, as a screen reader does when the user types a value. It
// fails (status 1) with a line on stderr naming the call that failed and its
// HRESULT.

#include <windows.h>

#include <oleauto.h>
#include <uiautomation.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t windowTitle[] = L"Colour Explorer";
constexpr DWORD windowTimeoutMs = 30000;

// Owns one reference to a COM object.
template<typename T> class Ref
{
public:
    Ref() = default;
    ~Ref()
    {
        if (m_p)
            m_p->Release();
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    T *operator->() const { return m_p; }
    T *get() const { return m_p; }
    T **out() { return &m_p; }
    void **outVoid() { return reinterpret_cast<void **>(&m_p); }

private:
    T *m_p = nullptr;
};

[[noreturn]] void fail(const char *what, HRESULT result)
{
    std::fprintf(stderr, "uiatree: %s failed: 0x%08lx\n", what, static_cast<unsigned long>(result));
    std::exit(1);
}

void check(const char *what, HRESULT result)
{
    if (FAILED(result))
        fail(what, result);
}

std::string utf8(const wchar_t *text, int length = -1)
{
    if (!text || length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    if (length < 0 && !bytes.empty())
        bytes.pop_back();
    return bytes;
}

// A BSTR property, read and freed.
template<typename Getter> std::string text(const char *what, Getter getter)
{
    BSTR value = nullptr;
    check(what, getter(&value));
    std::string result = utf8(value, int(SysStringLen(value)));
    SysFreeString(value);
    return result;
}

// The control types a window of this program holds, by their names in
// Microsoft's documentation; any other by its number.
std::string controlTypeName(CONTROLTYPEID type)
{
    switch (type) {
    case UIA_WindowControlTypeId:
        return "Window";
    case UIA_PaneControlTypeId:
        return "Pane";
    case UIA_ScrollBarControlTypeId:
        return "ScrollBar";
    case UIA_ImageControlTypeId:
        return "Image";
    case UIA_TextControlTypeId:
        return "Text";
    default:
        return std::to_string(type);
    }
}

std::string number(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Value, minimum and maximum, tab-separated, where the element has the
// RangeValue pattern; nothing where it has not; and "E_NOTIMPL" where the UI
// Automation client cannot tell (Wine's, which has no patterns yet).
std::string rangeValue(IUIAutomationElement *element)
{
    Ref<IUIAutomationRangeValuePattern> range;
    const HRESULT result = element->GetCurrentPatternAs(
        UIA_RangeValuePatternId, IID_IUIAutomationRangeValuePattern, range.outVoid());
    if (result == E_NOTIMPL)
        return "E_NOTIMPL";
    check("GetCurrentPatternAs(RangeValue)", result);
    if (!range.get())
        return {};
    double value = 0, minimum = 0, maximum = 0;
    check("get_CurrentValue", range->get_CurrentValue(&value));
    check("get_CurrentMinimum", range->get_CurrentMinimum(&minimum));
    check("get_CurrentMaximum", range->get_CurrentMaximum(&maximum));
    return number(value) + '\t' + number(minimum) + '\t' + number(maximum);
}

void print(IUIAutomationElement *element)
{
    CONTROLTYPEID type = 0;
    check("get_CurrentControlType", element->get_CurrentControlType(&type));
    std::string line = controlTypeName(type);
    line += '\t' + text("get_CurrentName", [&](BSTR *v) { return element->get_CurrentName(v); });
    VARIANT description;
    VariantInit(&description);
    // Wine implements the Ex form only; Windows gives both the same answer.
    check("GetCurrentPropertyValueEx(FullDescription)",
          element->GetCurrentPropertyValueEx(UIA_FullDescriptionPropertyId, FALSE, &description));
    line += '\t';
    if (description.vt == VT_BSTR)
        line += utf8(description.bstrVal, int(SysStringLen(description.bstrVal)));
    VariantClear(&description);

    line += '\t' + rangeValue(element);
    std::printf("%s\n", line.c_str());
}

HWND findWindow()
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindWindowW(nullptr, windowTitle))
            return window;
        if (GetTickCount() - start > windowTimeoutMs)
            fail("FindWindowW", HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
        Sleep(100);
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: uiatree [NAME VALUE]\n");
        return 2;
    }
    check("CoInitializeEx", CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    {
        Ref<IUIAutomation> automation;
        check("CoCreateInstance(CUIAutomation)",
              CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUIAutomation, automation.outVoid()));
        Ref<IUIAutomationElement> window;
        check("ElementFromHandle", automation->ElementFromHandle(findWindow(), window.out()));
        Ref<IUIAutomationCondition> all;
        check("CreateTrueCondition", automation->CreateTrueCondition(all.out()));
        Ref<IUIAutomationElementArray> children;
        check("FindAll(children)", window->FindAll(TreeScope_Children, all.get(), children.out()));
        int count = 0;
        check("get_Length", children->get_Length(&count));

        if (argc == 3) {
            Ref<IUIAutomationElement> named;
            for (int i = 0; i < count && !named.get(); ++i) {
                Ref<IUIAutomationElement> child;
                check("GetElement", children->GetElement(i, child.out()));
                if (text("get_CurrentName", [&](BSTR *v) { return child->get_CurrentName(v); })
                    == utf8(argv[1]))
                    check("GetElement", children->GetElement(i, named.out()));
            }
            if (!named.get())
                fail("finding the control named", HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
            Ref<IUIAutomationRangeValuePattern> range;
            check("GetCurrentPatternAs(RangeValue)",
                  named->GetCurrentPatternAs(UIA_RangeValuePatternId,
                                             IID_IUIAutomationRangeValuePattern, range.outVoid()));
            if (!range.get())
                fail("GetCurrentPatternAs(RangeValue)", E_NOINTERFACE);
            check("SetValue", range->SetValue(std::wcstod(argv[2], nullptr)));
        }

        print(window.get());
        for (int i = 0; i < count; ++i) {
            Ref<IUIAutomationElement> child;
            check("GetElement", children->GetElement(i, child.out()));
            print(child.get());
        }
    }
    CoUninitialize();
    return 0;
}
