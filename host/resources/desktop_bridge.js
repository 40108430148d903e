// Injected by the desktop program into the main world before the page's own scripts run. Defines
// window.veridraftDesktop: invoke(command, args, onEvent) → Promise over the QWebChannel object
// "veridraftHost", and the settings the program was started with. qwebchannel.js precedes this text.
(() => {
  'use strict';
  const settings = Object.freeze(/*VERIDRAFT_SETTINGS*/);
  const pending = new Map();
  let nextId = 1;

  const connected = new Promise((resolve) => {
    const connect = () => {
      if (!(window.qt && window.qt.webChannelTransport)) {
        setTimeout(connect, 10);
        return;
      }
      new QWebChannel(window.qt.webChannelTransport, (channel) => {
        const host = channel.objects.veridraftHost;
        host.replied.connect((id, ok, payload) => {
          const call = pending.get(id);
          if (!call) return;
          pending.delete(id);
          const value = JSON.parse(payload);
          if (ok) call.resolve(value);
          else call.reject(new Error(value));
        });
        host.progressed.connect((id, event, data) => {
          const call = pending.get(id);
          if (!call || !call.onEvent) return;
          const parsed = JSON.parse(data);
          try {
            call.onEvent(parsed === null ? { event } : { event, data: parsed });
          } catch (error) {
            console.error(error);
          }
        });
        resolve(host);
      });
    };
    connect();
  });

  const invoke = (command, args, onEvent) =>
    connected.then(
      (host) =>
        new Promise((resolve, reject) => {
          const id = nextId++;
          pending.set(id, { resolve, reject, onEvent });
          host.invoke(id, String(command), JSON.stringify(args ?? {}));
        }),
    );

  // This Chromium lets fetch() reach http(s) only; the client's own files (the engine's WebAssembly)
  // are fetched through XMLHttpRequest, which custom schemes do serve.
  const nativeFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = new URL(input instanceof Request ? input.url : String(input), location.href);
    const method = (init && init.method) || (input instanceof Request ? input.method : 'GET');
    if (url.protocol !== location.protocol || url.protocol.startsWith('http') || method.toUpperCase() !== 'GET') {
      return nativeFetch(input, init);
    }
    return new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', url.href);
      request.responseType = 'arraybuffer';
      request.onload = () =>
        resolve(
          new Response(request.response, {
            status: request.status || 200,
            headers: { 'Content-Type': request.getResponseHeader('Content-Type') || 'application/octet-stream' },
          }),
        );
      request.onerror = () => reject(new TypeError(`Failed to fetch ${url.href}`));
      request.send();
    });
  };

  Object.defineProperty(window, 'veridraftDesktop', {
    value: Object.freeze({ invoke, settings }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
