// What the ORVALUNE WATCHER program asks of the shell over the session bus:
// where the pointer is, which GNOME tells no Wayland client, Ctrl+Alt+P
// whatever window has the keyboard, and that the presses on its XWayland
// layer go to the windows beneath it. Both forms of the extension (GNOME 43-44's
// script, 45's and later's module) load this one module.
//
// Nothing is watched or grabbed while no copy of the program asks: each asks
// for itself (Follow, GrabPatrolKey), is told alone (signals sent to it, not
// broadcast), and is forgotten when it leaves the bus, crashed or not, as the
// shell does for the accelerators it grabs for other programs.

import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import GObject from 'gi://GObject';

const BUS_NAME = 'org.orvalune.Watcher.Shell';
const PATH = '/org/orvalune/Watcher/Shell';
const IFACE_NAME = 'org.orvalune.Watcher.Shell';
const IFACE = `<node><interface name="${IFACE_NAME}">
  <method name="Follow"/>
  <method name="GetPointer">
    <arg type="i" name="x" direction="out"/><arg type="i" name="y" direction="out"/>
  </method>
  <method name="GrabPatrolKey"><arg type="b" name="grabbed" direction="out"/></method>
  <method name="ReleasePatrolKey"/>
  <method name="PassPresses"><arg type="au" name="windows" direction="in"/></method>
  <signal name="PointerMoved"><arg type="i" name="x"/><arg type="i" name="y"/></signal>
  <signal name="PatrolKeyPressed"/>
</interface></node>`;

const PATROL_KEY = '<Control><Alt>p';

// The signal of an actor that has a child added: GNOME 46's Clutter has its
// own, the older ones had a container's.
const ADDED_SIGNAL = GObject.signal_lookup('child-added', Clutter.Actor.$gtype)
    ? 'child-added' : 'actor-added';

// The pointer is sent at most once per 8 ms, the last place of a burst always:
// the program reads it every 16 ms, and a mouse reports up to 1000 times a
// second, each a message through the bus otherwise.
const MIN_GAP_US = 8000;

export class WatcherBridge {
    // Meta, Shell and Main as the shell version in use names them.
    constructor({Meta, Shell, Main}) {
        this._Meta = Meta;
        this._Shell = Shell;
        this._Main = Main;
        this._peers = new Map(); // unique bus name -> {watch, follows, grabs, passes}
        this._passing = new Map(); // window actor -> its signal ids
        this._unreactive = new Set(); // actors made unreactive here
        this._createdId = 0;
        this._tracker = global.backend?.get_cursor_tracker?.() ??
            Meta.CursorTracker.get_for_display(global.display);
        this._movedId = 0;
        this._timeout = 0;
        this._sentAt = 0;
        this._sent = null;
        this._action = Meta.KeyBindingAction.NONE;
        this._activatedId = global.display.connect('accelerator-activated',
            (display, action) => this._pressed(action));

        this._impl = Gio.DBusExportedObject.wrapJSObject(IFACE, this);
        this._impl.export(Gio.DBus.session, PATH);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    destroy() {
        Gio.bus_unown_name(this._name);
        this._impl.unexport();
        for (const peer of this._peers.values())
            Gio.bus_unwatch_name(peer.watch);
        this._peers.clear();
        this._update();
        global.display.disconnect(this._activatedId);
    }

    // `windows`: the X windows of the caller's whose presses, wherever they
    // land, go to what lies beneath them, in place of those it named before.
    //
    // mutter picks the surface for a press by an XWayland window's input
    // region, which it sets back to the whole window at each commit of new
    // pixels and reads again from the X input shape only once that changes;
    // and while the pointer moves within the area of its last pick it picks
    // nothing anew. A layer that draws on every frame so takes presses now
    // and then, and once it has, keeps the pointer for good. A window actor
    // and its surfaces that are not reactive are never picked.
    PassPressesAsync([windows], invocation) {
        this._peer(invocation.get_sender()).passes = new Set(windows);
        this._update();
        invocation.return_value(null);
    }

    FollowAsync(params, invocation) {
        this._peer(invocation.get_sender()).follows = true;
        this._update();
        invocation.return_value(null);
    }

    GetPointer() {
        const [x, y] = global.get_pointer();
        return [x, y];
    }

    GrabPatrolKeyAsync(params, invocation) {
        this._peer(invocation.get_sender()).grabs = true;
        this._update();
        invocation.return_value(GLib.Variant.new('(b)',
            [this._action !== this._Meta.KeyBindingAction.NONE]));
    }

    ReleasePatrolKeyAsync(params, invocation) {
        const peer = this._peers.get(invocation.get_sender());
        if (peer)
            peer.grabs = false;
        this._update();
        invocation.return_value(null);
    }

    _peer(sender) {
        let peer = this._peers.get(sender);
        if (!peer) {
            const watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
                Gio.BusNameWatcherFlags.NONE, null, () => {
                    Gio.bus_unwatch_name(watch);
                    this._peers.delete(sender);
                    this._update();
                });
            peer = {watch, follows: false, grabs: false, passes: new Set()};
            this._peers.set(sender, peer);
        }
        return peer;
    }

    // Watches the pointer and holds the key exactly while some peer wants them.
    _update() {
        const peers = [...this._peers.values()];
        const follow = peers.some(p => p.follows);
        if (follow && !this._movedId) {
            this._sent = null;
            this._movedId = this._tracker.connect('position-invalidated', () => this._moved());
        } else if (!follow && this._movedId) {
            this._tracker.disconnect(this._movedId);
            this._movedId = 0;
            if (this._timeout)
                GLib.source_remove(this._timeout);
            this._timeout = 0;
        }

        const NONE = this._Meta.KeyBindingAction.NONE;
        const grab = peers.some(p => p.grabs);
        if (grab && this._action === NONE) {
            this._action = global.display.grab_accelerator(PATROL_KEY,
                this._Meta.KeyBindingFlags.NONE);
            if (this._action !== NONE) {
                const Mode = this._Shell.ActionMode;
                this._Main.wm.allowKeybinding(
                    this._Meta.external_binding_name_for_action(this._action),
                    Mode.NORMAL | Mode.OVERVIEW);
            }
        } else if (!grab && this._action !== NONE) {
            global.display.ungrab_accelerator(this._action);
            this._action = NONE;
        }

        const pass = peers.some(p => p.passes.size > 0);
        if (pass && !this._createdId) {
            // A window is made anew each time it is mapped; its actor has its
            // surface a little later, once XWayland has told which it is.
            this._createdId = global.display.connect('window-created', (display, window) => {
                GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
                    this._pass();
                    return GLib.SOURCE_REMOVE;
                });
            });
        } else if (!pass && this._createdId) {
            global.display.disconnect(this._createdId);
            this._createdId = 0;
        }
        this._pass();
    }

    // Every actor of the windows some peer passes unreactive, and those made
    // so here for windows no longer passed reactive again.
    _pass() {
        const passed = new Set();
        for (const peer of this._peers.values())
            peer.passes.forEach(w => passed.add(w));
        const keep = new Set();
        for (const actor of global.get_window_actors()) {
            const window = actor.meta_window;
            const id = window?.get_client_type() === this._Meta.WindowClientType.X11
                ? Number.parseInt(window.get_description(), 16) : NaN;
            if (!passed.has(id))
                continue;
            keep.add(actor);
            if (!this._passing.has(actor)) {
                const added = actor.connect(ADDED_SIGNAL, () => this._pass());
                const destroyed = actor.connect('destroy', () => {
                    this._passing.delete(actor);
                    this._forget(actor);
                });
                this._passing.set(actor, [added, destroyed]);
            }
            this._unreact(actor);
        }
        for (const [actor, ids] of this._passing) {
            if (keep.has(actor))
                continue;
            ids.forEach(id => actor.disconnect(id));
            this._passing.delete(actor);
            this._react(actor);
        }
    }

    _unreact(actor) {
        if (actor.reactive) {
            actor.reactive = false;
            this._unreactive.add(actor);
        }
        actor.get_children().forEach(child => this._unreact(child));
    }

    _react(actor) {
        if (this._unreactive.delete(actor))
            actor.reactive = true;
        actor.get_children().forEach(child => this._react(child));
    }

    _forget(actor) {
        this._unreactive.delete(actor);
        actor.get_children().forEach(child => this._forget(child));
    }

    _moved() {
        if (this._timeout)
            return;
        const wait = this._sentAt + MIN_GAP_US - GLib.get_monotonic_time();
        if (wait <= 0) {
            this._send();
            return;
        }
        this._timeout = GLib.timeout_add(GLib.PRIORITY_HIGH, Math.ceil(wait / 1000), () => {
            this._timeout = 0;
            this._send();
            return GLib.SOURCE_REMOVE;
        });
    }

    _send() {
        const [x, y] = global.get_pointer();
        if (this._sent && this._sent[0] === x && this._sent[1] === y)
            return;
        this._sent = [x, y];
        this._sentAt = GLib.get_monotonic_time();
        this._emit(p => p.follows, 'PointerMoved', GLib.Variant.new('(ii)', [x, y]));
    }

    _pressed(action) {
        if (action !== this._Meta.KeyBindingAction.NONE && action === this._action)
            this._emit(p => p.grabs, 'PatrolKeyPressed', null);
    }

    _emit(wants, signal, args) {
        for (const [sender, peer] of this._peers) {
            if (wants(peer))
                Gio.DBus.session.emit_signal(sender, PATH, IFACE_NAME, signal, args);
        }
    }
}
