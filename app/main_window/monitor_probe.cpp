/*
 * Gathers a screen's colour profile from two independent sources and returns both without choosing
 * between them. ColordFile asks colord over the system bus for the device matching the screen's
 * name, then for that device's first profile and its file name. RootProfile reads the profile
 * bytes from a property on the X root window. A step that fails in either one yields an empty
 * result, so the other source still counts.
 */
#include "app/main_window/monitor_probe.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <memory>

namespace app {

namespace {

// Applies to each call separately: ColordFile makes up to three in a row, and one that times out
// ends the lookup with an empty path.
constexpr int kBusTimeoutMs = 1000;
// As the largest profile file read (app/logic/monitor_profile.cpp), in
// the 32-bit units the X server counts in.
constexpr std::uint32_t kLargestAtomWords = (std::uint32_t(64) << 20) / 4;

const char* const kColord = "org.freedesktop.ColorManager";

// Get wraps its value in a D-Bus variant, which is unwrapped here. A failed call gives an invalid
// QVariant, which the callers turn into an empty list or an empty string, so they need no error
// check of their own.
QVariant Property(QDBusConnection& bus, const QString& path, const char* iface, const char* name) {
    QDBusInterface props(kColord, path, "org.freedesktop.DBus.Properties", bus);
    props.setTimeout(kBusTimeoutMs);
    const QDBusReply<QDBusVariant> r =
        props.call("Get", QString::fromLatin1(iface), QString::fromLatin1(name));
    return r.isValid() ? r.value().variant() : QVariant();
}

QString ColordFile(const QScreen* screen) {
    if (!screen || screen->name().isEmpty()) return {};
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return {};
    // colord holds the screens' devices only while a session registered
    // them with it; started now, it would know none.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kColord)).value()) return {};
    QDBusInterface manager(kColord, "/org/freedesktop/ColorManager", kColord, bus);
    manager.setTimeout(kBusTimeoutMs);
    // The match is by output name, such as "HDMI-1", so it depends on Qt and colord naming the
    // output alike.
    const QDBusReply<QDBusObjectPath> device =
        manager.call("FindDeviceByProperty", QStringLiteral("XRANDR_name"), screen->name());
    if (!device.isValid()) return {};
    const QVariant profiles =
        Property(bus, device.value().path(), "org.freedesktop.ColorManager.Device", "Profiles");
    // The device's profiles, its default first.
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(profiles);
    if (paths.isEmpty()) return {};
    return Property(bus, paths.front().path(), "org.freedesktop.ColorManager.Profile", "Filename")
        .toString();
}

// xcb allocates replies with malloc and leaves them to the caller, hence free rather than delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

// `name` is filled once there is a working X connection, even if no profile is then found; off X11
// it is left untouched.
std::vector<std::uint8_t> RootProfile(const QScreen* screen, std::string& name) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return {};
    // A null screen gives 0 and an unlisted one -1; both use the plain name, while index 1 gives
    // "_ICC_PROFILE_1".
    const int index =
        screen ? int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) : 0;
    name = index > 0 ? "_ICC_PROFILE_" + std::to_string(index) : "_ICC_PROFILE";
    // The 1 means only if it exists: a name nobody has interned comes back as none instead of
    // being created on the server.
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, std::uint16_t(name.size()), name.c_str()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!root) return {};
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> prop(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, root->root, atom->atom,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kLargestAtomWords),
                               nullptr));
    // A missing property has format 0 and fails here too. Bytes left over mean the profile exceeds
    // 16,777,216 words (64 MiB), and it is dropped whole rather than cut short.
    if (!prop || prop->format != 8 || prop->bytes_after != 0) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(prop.get()));
    const int n = xcb_get_property_value_length(prop.get());
    if (!bytes || n <= 0) return {};
    // Copied out because the bytes lie inside the reply, which is freed on return.
    return std::vector<std::uint8_t>(bytes, bytes + n);
}

}  // namespace

MonitorCandidates ProbeMonitor(const QScreen* screen) {
    MonitorCandidates c;
    c.colordPath = QFile::encodeName(ColordFile(screen)).toStdString();
    c.x11Atom = RootProfile(screen, c.atomName);
    return c;
}

}  // namespace app
