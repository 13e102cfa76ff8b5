/* exported init */
// What the shell shows, for the end-to-end tests (tests/e2e/shells.py), over
// the session bus as com.nimbrel.SonalynProbe: GNOME Shell 43 has no other
// way in. Each answer is JSON. Clicks go through a virtual pointer, as a
// user's would: to the actor under it, through the shell's own grabs.
const { Clutter, Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;
const PopupMenu = imports.ui.popupMenu;

const ProbeXml = `<node>
  <interface name="com.nimbrel.SonalynProbe">
    <method name="Indicators"><arg type="s" direction="out"/></method>
    <method name="Windows"><arg type="s" direction="out"/></method>
    <method name="Click">
      <arg type="d" direction="in"/><arg type="d" direction="in"/>
    </method>
    <method name="Close"><arg type="t" direction="in"/><arg type="b" direction="out"/></method>
    <method name="Screenshot"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  </interface>
</node>`;

const Ornaments = Object.fromEntries(Object.entries(PopupMenu.Ornament).map(([k, v]) => [v, k.toLowerCase()]));

function box(actor) {
    const [x, y] = actor.get_transformed_position();
    const [width, height] = actor.get_transformed_size();
    return { x, y, width, height, mapped: actor.is_mapped() };
}

function iconOf(icon) {
    let gicon = icon.gicon;
    // The extension wraps the icon to lay an overlay on it, where there is one.
    if (gicon instanceof Gio.EmblemedIcon)
        gicon = gicon.get_icon();
    if (!gicon)
        return null;
    if (gicon instanceof Gio.FileIcon)
        return { kind: 'file', path: gicon.get_file().get_path() };
    if (gicon instanceof Gio.ThemedIcon)
        return { kind: 'themed', names: gicon.get_names() };
    return { kind: gicon.constructor.name || 'other', text: gicon.to_string() };
}

function menuItems(menu) {
    return menu._getMenuItems().map(item => {
        if (item instanceof PopupMenu.PopupSeparatorMenuItem)
            return { separator: true, ...box(item) };
        return {
            label: item.label ? item.label.get_text() : null,
            ornament: Ornaments[item._ornament] ?? String(item._ornament),
            sensitive: item.reactive && item.sensitive !== false,
            ...box(item),
        };
    });
}

class Probe {
    Indicators() {
        const found = [];
        for (const [role, button] of Object.entries(Main.panel.statusArea)) {
            const indicator = button && button._indicator;
            if (!indicator || indicator.busName === undefined)
                continue; // the shell's own, not an item's
            found.push({
                role,
                id: indicator.id,
                busName: indicator.busName,
                icon: button._icon ? iconOf(button._icon) : null,
                visible: button.visible && button.is_mapped(),
                menuOpen: Boolean(button.menu && button.menu.isOpen),
                menu: button.menu && button.menu._getMenuItems ? menuItems(button.menu) : [],
                ...box(button),
            });
        }
        return JSON.stringify(found);
    }

    Windows() {
        const focus = global.display.focus_window;
        return JSON.stringify(global.get_window_actors().map(a => a.meta_window).map(w => ({
            id: w.get_id(),
            pid: w.get_pid(),
            title: w.get_title(),
            appId: w.get_gtk_application_id() || w.get_wm_class(),
            focused: w === focus,
            minimized: w.minimized,
            width: w.get_frame_rect().width,
        })));
    }

    Click(x, y) {
        if (!this._pointer) {
            const seat = Clutter.get_default_backend().get_default_seat();
            this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        }
        const time = GLib.get_monotonic_time();
        this._pointer.notify_absolute_motion(time, x, y);
        this._pointer.notify_button(time + 1000, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
        this._pointer.notify_button(time + 2000, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
    }

    Close(id) {
        const window = global.get_window_actors().map(a => a.meta_window).find(w => w.get_id() === id);
        if (!window)
            return false;
        window.delete(global.get_current_time());
        return true;
    }

    async ScreenshotAsync([path], invocation) {
        try {
            const stream = Gio.File.new_for_path(path).replace(null, false, Gio.FileCreateFlags.NONE, null);
            await new Shell.Screenshot().screenshot(false, stream);
            stream.close(null);
            invocation.return_value(new GLib.Variant('(b)', [true]));
        } catch (e) {
            logError(e, 'the probe\'s screenshot');
            invocation.return_value(new GLib.Variant('(b)', [false]));
        }
    }
}

class Extension {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(ProbeXml, new Probe());
        this._object.export(Gio.DBus.session, '/com/nimbrel/SonalynProbe');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'com.nimbrel.SonalynProbe',
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._name);
        this._object.unexport();
    }
}

function init() {
    return new Extension();
}
