// The entry script. It holds only what shows the start-up failure screen, then loads and starts the
// client: whatever fails on the way (a module that throws while loading, a refused start-up step, a
// view tree that React gives up on) shows that screen with its message instead of a blank window.
import { showStartFailure } from './shell/startFailure';

import('./start').then(({ start }) => start(showStartFailure)).catch(showStartFailure);
