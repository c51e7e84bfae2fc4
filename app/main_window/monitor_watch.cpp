#include "app/main_window/monitor_watch.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace app {

namespace {

const char* const kColord = "org.freedesktop.ColorManager";
const char* const kColordPath = "/org/freedesktop/ColorManager";
// The manager's signals that can change what a screen's device gives as
// its profile; the device itself says "Changed" with the same meaning,
// and colord repeats it as DeviceChanged on the manager.
const char* const kColordSignals[] = {"Changed",       "DeviceAdded",    "DeviceRemoved",
                                      "DeviceChanged", "ProfileChanged", "ProfileRemoved"};
// _ICC_PROFILE for the first screen, _ICC_PROFILE_n for the n-th: more
// monitors than this on one desktop are not watched past the last.
constexpr int kWatchedScreens = 16;
// Long enough to take colord's several signals for one change as one.
constexpr int kSettleMs = 150;

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

}  // namespace

MonitorWatch::MonitorWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (changed_) changed_();
    });
    WatchColord();
    WatchRootWindows();
}

MonitorWatch::~MonitorWatch() {
    if (!roots_.empty() && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void MonitorWatch::WatchColord() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    for (const char* name : kColordSignals)
        bus.connect(kColord, kColordPath, kColord, name, this, SLOT(OnColord()));
    // Started after us, colord knows the screens once the session has
    // registered them; stopped, it gives no profile any more.
    auto* watcher =
        new QDBusServiceWatcher(kColord, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &MonitorWatch::OnColord);
}

void MonitorWatch::OnColord() { settle_.start(); }

void MonitorWatch::WatchRootWindows() {
    xcb_connection_t* c = XcbConnection();
    if (!c) return;
    // Interned rather than looked up, so a profile set for the first time
    // later comes under the same atom.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (int i = 0; i < kWatchedScreens; ++i) {
        const std::string name = i > 0 ? "_ICC_PROFILE_" + std::to_string(i) : "_ICC_PROFILE";
        cookies.push_back(xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()));
    }
    for (const xcb_intern_atom_cookie_t& cookie : cookies) {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> r(
            xcb_intern_atom_reply(c, cookie, nullptr));
        if (r && r->atom != XCB_ATOM_NONE) atoms_.push_back(r->atom);
    }
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it)) {
        const xcb_window_t root = it.data->root;
        // The root's property changes reach a client only while it asks for
        // them; Qt does for its own reasons, and what it asks is kept.
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
        if (!a) continue;
        if (!(a->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
            const std::uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        }
        roots_.push_back(root);
    }
    xcb_flush(c);
    if (!roots_.empty() && !atoms_.empty()) qGuiApp->installNativeEventFilter(this);
}

bool MonitorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
    if (std::find(roots_.begin(), roots_.end(), p->window) != roots_.end() &&
        std::find(atoms_.begin(), atoms_.end(), p->atom) != atoms_.end())
        settle_.start();
    return false;  // Qt keeps its own use of the root's properties
}

}  // namespace app
