#pragma once

#include <QObject>
#include <QPointer>

// A window that is made the first time code reaches for it, so that no code ever finds it missing:
// `BaseForm->show()` makes the database window first when it is not made yet. The window's
// constructor takes its place here as its creation begins (what it makes in turn may already reach
// for it); the place empties itself when the window is deleted, however that happens.
template <typename Window>
class MadeOnUse {
public:
    MadeOnUse() = default;
    // One place per window: a copy would make windows nobody finds.
    MadeOnUse(const MadeOnUse&) = delete;
    MadeOnUse& operator=(const MadeOnUse&) = delete;

    Window* get()
    {
        if (!window_)
            new Window;
        return window_;
    }
    Window* operator->() { return get(); }
    Window& operator*() { return *get(); }
    // Handing the window on is using it too.
    operator Window*() { return get(); }

    // Asking whether an object is this window makes nothing.
    bool operator==(const QObject* other) const { return window_.data() == other; }
    // Whether it is made is asked with made(): every other use would make it.
    explicit operator bool() const = delete;
    explicit operator bool() = delete;

    // The window when it is made, without making it: for code that only asks about it.
    Window* made() const { return window_; }

    // For the window's own constructor.
    MadeOnUse& operator=(Window* window)
    {
        window_ = window;
        return *this;
    }

    void destroy() { delete window_.data(); }

private:
    QPointer<Window> window_;
};
