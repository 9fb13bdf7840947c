/*
 * Pairs an unpainted control with a picture view that it creates, owns and lends to the frame as
 * the modal view. A left click on the control puts the view up, and a left click on the view calls
 * back into unSplash; both set the value before telling the listener. Whether the view is up is
 * asked of the frame, not stored here.
 */
#include "guikit/splash_screen.h"

#include "guikit/frame.h"

CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& rect, CSplashScreen* splash,
                                                   CBitmap* bitmap, const CPoint& pictureOffset)
    : CView(rect), owner(splash), offset(pictureOffset)
{
    setBackground(bitmap);
}

void CDefaultSplashScreenView::draw(CDrawContext* context)
{
    if (background != nullptr) {
        // The part before the offset is cut from the size as well: a bitmap 200 wide with offset
        // 20 covers 180 pixels, then is clipped to the view.
        const CRect picture(size.left, size.top, size.left + background->getWidth() - offset.h,
                            size.top + background->getHeight() - offset.v);
        background->draw(context, picture.intersected(size), offset);
    }
    setDirty(false);
}

CMouseEventResult CDefaultSplashScreenView::onMouseDown(const CPoint&, CButtonState buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    owner->unSplash();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap,
                             const CRect& displayRect, const CPoint& pictureOffset)
    : CControl(rect, l, t, bitmap), toDisplay(displayRect), offset(pictureOffset),
      modalView(new CDefaultSplashScreenView(displayRect, this, bitmap, pictureOffset))
{
}

// The copy builds its own view, since each control deletes its view and a view reports to a single
// owner.
CSplashScreen::CSplashScreen(const CSplashScreen& other)
    : CControl(other), toDisplay(other.toDisplay), offset(other.offset),
      modalView(new CDefaultSplashScreenView(other.toDisplay, this, other.background, other.offset))
{
}

CSplashScreen::~CSplashScreen()
{
    // The frame must let go of the view before it is deleted, or it would keep a dangling pointer.
    if (isSplashShown())
        frame->setModalView(nullptr);
    delete modalView;
}

CView* CSplashScreen::newCopy() const
{
    return new CSplashScreen(*this);
}

bool CSplashScreen::isSplashShown() const
{
    return frame != nullptr && frame->getModalView() == modalView;
}

void CSplashScreen::draw(CDrawContext*)
{
    setDirty(false);
}

CMouseEventResult CSplashScreen::onMouseDown(const CPoint&, CButtonState buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    // If the frame refuses the view, the value stays and the listener hears nothing, yet the click
    // still counts as handled.
    if (frame != nullptr && !isSplashShown() && frame->setModalView(modalView)) {
        setValue(getMax());
        if (listener != nullptr)
            listener->valueChanged(this);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash()
{
    // The value reset and the listener call below happen even when the view was not up.
    if (isSplashShown())
        frame->setModalView(nullptr);
    setValue(getMin());
    if (listener != nullptr)
        listener->valueChanged(this);
}
