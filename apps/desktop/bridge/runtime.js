// The page runtime, injected into the top frame of every page of the app origin before its own scripts
// run. The shell calls this function with the window's environment and reaches it again through
// __deliver. options.key goes with every message: the shell answers nothing without it, so frames
// (which never get this script) cannot use the channel.
(function (env, options) {
  'use strict';
  if (window.quillbank) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillbank;
  if (!channel) return;
  var listeners = new Map();
  var key = String((options && options.key) || '');
  // Bound before the page's scripts run, so nothing they replace sees the key.
  var stringify = JSON.stringify;
  var send = channel.postMessage.bind(channel);

  function asError(e) {
    if (e instanceof Error) return e;
    if (e && typeof e.message === 'string') return new Error(e.message);
    return new Error(String(e));
  }

  function post(message) {
    // JSON text both ways: the shell parses it, and replies come back as JSON text.
    message.k = key;
    return send(stringify(message));
  }

  function call(service, method) {
    var args = Array.prototype.slice.call(arguments, 2);
    var sent;
    try {
      sent = post({ t: 'call', s: String(service), m: String(method), a: args });
    } catch (e) {
      return Promise.reject(asError(e));
    }
    return Promise.resolve(sent).then(
      function (reply) {
        return typeof reply === 'string' && reply !== '' ? JSON.parse(reply) : null;
      },
      function (e) {
        throw asError(e);
      }
    );
  }

  function on(name, cb) {
    name = String(name);
    if (typeof cb !== 'function') return function () {};
    var set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    var entry = { cb: cb };
    set.add(entry);
    return function () {
      set.delete(entry);
    };
  }

  function emit(name, data) {
    try {
      var sent = post({ t: 'emit', n: String(name), d: data === undefined ? null : data });
      if (sent && typeof sent.catch === 'function') sent.catch(function () {});
    } catch (e) {
      // an event that cannot be serialised is dropped
    }
  }

  function deliver(name, data) {
    var set = listeners.get(name);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.cb(data);
      } catch (e) {
        setTimeout(function () {
          throw e;
        });
      }
    });
  }

  // Start-up measurement: tell the shell the wall-clock time of the page's first contentful paint.
  if (options && options.reportFirstFrame && typeof PerformanceObserver === 'function') {
    var reported = false;
    var report = function (entry) {
      if (reported) return;
      reported = true;
      var at = Date.now() - (performance.now() - entry.startTime);
      post({ t: 'frame', at: at }).catch(function () {});
      if (options.fetchProbe) setTimeout(fetchProbe, 1000, options.fetchProbe);
    };
    // Scheme round trips: count fetches of one app file, one after the other, once the page has settled.
    var fetchProbe = function (probe) {
      var started = performance.now();
      var step = function (i) {
        if (i >= probe.count) return emit(probe.event, performance.now() - started);
        return fetch(probe.path + '?n=' + i, { cache: 'no-store' })
          .then(function (r) {
            return r.arrayBuffer();
          })
          .then(function () {
            return step(i + 1);
          });
      };
      step(0).catch(function () {});
    };
    try {
      new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) {
          if (e.name === 'first-contentful-paint') report(e);
        });
      }).observe({ type: 'paint', buffered: true });
    } catch (e) {
      // no paint timing: nothing to report
    }
  }

  // The page needs no frames. The served policy keeps frames from loading anything, but a srcdoc or
  // about:blank frame shares the page's origin and could use this runtime through window.top: frame
  // elements are taken out as soon as they are added, before their documents run.
  var framing = 'iframe,frame,object,embed';
  function unframe(node) {
    if (!node || node.nodeType !== 1) return;
    if (node.matches(framing)) node.remove();
    else node.querySelectorAll(framing).forEach(function (n) { n.remove(); });
  }
  new MutationObserver(function (records) {
    records.forEach(function (r) { r.addedNodes.forEach(unframe); });
  }).observe(document, { childList: true, subtree: true });

  var api = { call: call, on: on, emit: emit, env: Object.freeze(env) };
  Object.defineProperty(api, '__deliver', { value: deliver });
  Object.freeze(api);
  Object.defineProperty(window, 'quillbank', { value: api, enumerable: true });
})
