#pragma once
// An invisible control that shows an about view: a left click on it puts
// the view up as the frame's modal view (value 1), a left click on that
// view takes it down again (value 0); the listener hears both. The view
// shows the control's bitmap at the top-left of its rectangle, from
// `offset`, over the window as it is beneath.
#include "guikit/control.h"

class CSplashScreen;

// The default about view of a CSplashScreen.
class CDefaultSplashScreenView : public CView {
public:
    CDefaultSplashScreenView(const CRect& size, CSplashScreen* owner, CBitmap* bitmap,
                             const CPoint& offset);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    static constexpr CViewClass kViewClass{"CDefaultSplashScreenView", &CView::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return nullptr; }

private:
    CSplashScreen* owner;
    CPoint offset;
};

class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
    ~CSplashScreen() override; // takes the about view down first

    void draw(CDrawContext* context) override; // the control itself shows nothing
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    // Takes the about view down (value 0, listener told).
    virtual void unSplash();
    bool isSplashShown() const;
    CView* getSplashView() const { return modalView; }

    static constexpr CViewClass kViewClass{"CSplashScreen", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override;

protected:
    CSplashScreen(const CSplashScreen& other);

    CRect toDisplay;
    CPoint offset;
    CView* modalView;
};
