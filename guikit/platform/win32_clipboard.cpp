/*
 * Copies text between std::string and the Windows clipboard through global memory blocks. Both
 * functions open the clipboard, work on it and close it before returning, and reading answers at
 * once, never Later.
 */
#include "guikit/platform/win32_clipboard.h"

#include <cstring>

namespace tessarel::gui {

namespace {

// A pattern text is a few lines; longer texts are read up to here.
constexpr std::size_t kMaxTextChars = 16384;

} // namespace

bool setWin32ClipboardText(HWND owner, const std::string& text)
{
    if (!OpenClipboard(owner))
        return false;
    bool placed = false;
    if (EmptyClipboard()) {
        // SetClipboardData needs movable memory; the extra character holds the terminator.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (memory != nullptr) {
            if (auto* chars = static_cast<wchar_t*>(GlobalLock(memory))) {
                for (std::size_t i = 0; i < text.size(); ++i)
                    chars[i] = static_cast<unsigned char>(text[i]);
                chars[text.size()] = L'\0';
                GlobalUnlock(memory);
                // On success the system owns the block, so it must not be freed here afterwards.
                placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            if (!placed)
                GlobalFree(memory); // the clipboard did not take it
        }
    }
    CloseClipboard();
    return placed;
}

ClipboardAnswer readWin32ClipboardText(HWND owner, std::string& text)
{
    // A clipboard that cannot be opened also counts as Empty, and text is left unchanged.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return ClipboardAnswer::Empty;
    ClipboardAnswer answer = ClipboardAnswer::Empty;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(memory))) {
            // The block's size bounds the loop in case the text has no terminator.
            const std::size_t capacity = GlobalSize(memory) / sizeof(wchar_t);
            text.clear();
            for (std::size_t i = 0; i < capacity && i < kMaxTextChars && chars[i] != L'\0'; ++i)
                text.push_back(chars[i] < 128 ? static_cast<char>(chars[i]) : '?');
            GlobalUnlock(memory);
            answer = ClipboardAnswer::Text;
        }
    }
    CloseClipboard();
    return answer;
}

} // namespace tessarel::gui
