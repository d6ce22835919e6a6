// GNOME Shell 45 and later load an extension as a module; the work is done by
// watcher_bridge.js, shared with the form for GNOME 43 and 44.

import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {WatcherBridge} from './watcher_bridge.js';

export default class WatcherExtension extends Extension {
    enable() {
        this._bridge = new WatcherBridge({Meta, Shell, Main});
    }

    disable() {
        this._bridge.destroy();
        this._bridge = null;
    }
}
