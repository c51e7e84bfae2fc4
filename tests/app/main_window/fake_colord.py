#!/usr/bin/python3
"""A stand-in for colord on a private bus: one display device whose
default profile is a file the test names, answering what the program asks
(FindDeviceByProperty, the device's Profiles, the profile's Filename) and
signalling a change as colord does (Device.Changed, then the manager's
DeviceChanged). The test changes the profile through SetProfile of the
test.FakeColord interface; an empty path leaves the device with none.

Usage: fake_colord.py BUS_ADDRESS LOG_FILE [PROFILE]
Each FindDeviceByProperty call is written to LOG_FILE as "KEY=VALUE"; the
line "ready" follows once the name is owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

MANAGER = 'org.freedesktop.ColorManager'
DEVICE = MANAGER + '.Device'
PROFILE = MANAGER + '.Profile'
PROPS = 'org.freedesktop.DBus.Properties'
ROOT = '/org/freedesktop/ColorManager'
DEVICE_PATH = ROOT + '/devices/xrandr_fake_monitor'


def log(text):
    with open(sys.argv[2], 'a') as f:
        f.write(text + '\n')


class NotFound(dbus.DBusException):
    _dbus_error_name = MANAGER + '.NotFound'


class Properties(dbus.service.Object):
    def props(self, iface):
        return {}

    @dbus.service.method(PROPS, in_signature='ss', out_signature='v')
    def Get(self, iface, name):
        p = self.props(iface)
        if name not in p:
            raise dbus.DBusException('no property ' + name,
                                     name='org.freedesktop.DBus.Error.UnknownProperty')
        return p[name]

    @dbus.service.method(PROPS, in_signature='s', out_signature='a{sv}')
    def GetAll(self, iface):
        return self.props(iface)


class Profile(Properties):
    def __init__(self, bus, path, filename):
        super().__init__(bus, path)
        self.filename = filename

    def props(self, iface):
        return {'Filename': dbus.String(self.filename)} if iface == PROFILE else {}


class Device(Properties):
    def __init__(self, bus):
        super().__init__(bus, DEVICE_PATH)
        self.profiles = []

    def props(self, iface):
        if iface != DEVICE:
            return {}
        return {'Profiles': dbus.Array(self.profiles, signature='o'),
                'Kind': dbus.String('display')}

    @dbus.service.signal(DEVICE, signature='')
    def Changed(self):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus, device):
        super().__init__(bus, ROOT)
        self.bus = bus
        self.device = device
        self.made = 0

    @dbus.service.method(MANAGER, in_signature='ss', out_signature='o')
    def FindDeviceByProperty(self, key, value):
        log('%s=%s' % (key, value))
        if key != 'XRANDR_name' or not value:
            raise NotFound('no device with %s=%s' % (key, value))
        return dbus.ObjectPath(DEVICE_PATH)

    @dbus.service.signal(MANAGER, signature='o')
    def DeviceChanged(self, path):
        pass

    @dbus.service.method('test.FakeColord', in_signature='s', out_signature='')
    def SetProfile(self, filename):
        self.set(filename)
        self.device.Changed()
        self.DeviceChanged(dbus.ObjectPath(DEVICE_PATH))

    def set(self, filename):
        if not filename:
            self.device.profiles = []
            return
        self.made += 1
        path = '%s/profiles/fake_%d' % (ROOT, self.made)
        Profile(self.bus, path, filename)
        self.device.profiles = [dbus.ObjectPath(path)]


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    manager = Manager(bus, Device(bus))
    manager.set(sys.argv[3] if len(sys.argv) > 3 else '')
    name = dbus.service.BusName(MANAGER, bus)
    log('ready')
    GLib.MainLoop().run()
    del name


if __name__ == '__main__':
    main()
