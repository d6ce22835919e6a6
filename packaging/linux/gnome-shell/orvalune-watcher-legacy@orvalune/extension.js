// GNOME Shell 43 and 44 load an extension as a script; the work is done by
// watcher_bridge.js, a module that the form for GNOME 45 and later shares,
// loaded here by a dynamic import.
/* exported init */

const {Meta, Shell} = imports.gi;
const Main = imports.ui.main;
const ExtensionUtils = imports.misc.extensionUtils;

class WatcherExtension {
    enable() {
        this._enabled = true;
        const bridge = ExtensionUtils.getCurrentExtension().dir.get_child('watcher_bridge.js');
        import(bridge.get_uri()).then(module => {
            if (this._enabled && !this._bridge)
                this._bridge = new module.WatcherBridge({Meta, Shell, Main});
        }).catch(logError);
    }

    disable() {
        this._enabled = false;
        this._bridge?.destroy();
        this._bridge = null;
    }
}

function init() {
    return new WatcherExtension();
}
