#pragma once
// The child windows of a host window as the X server has them: what the
// embedding tests look at to find the editor inside its host.
#include <X11/Xlib.h>

#include <vector>

namespace guitest {

inline std::vector<Window> childWindows(Display* display, Window parent)
{
    Window root = 0, up = 0, *list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, parent, &root, &up, &list, &count) != 0 && list != nullptr)
        result.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    return result;
}

// The first child, or 0 when there is none.
inline Window firstChildWindow(Display* display, Window parent)
{
    const std::vector<Window> children = childWindows(display, parent);
    return children.empty() ? 0 : children.front();
}

} // namespace guitest
