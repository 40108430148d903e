// The tool chest of an editor view: the sets it offers (recent, my tools, the built-in sets, the KS
// symbols), arming an entry by click or number key, and the user's own tools, kept in the
// preferences store and in their account.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { koreanText, uiText } from '../../core/i18n/i18n';
import { accountSettings } from '../../core/prefs/accountSettings';
import { readJson, writeJson } from '../../core/prefs/preferencesStore';
import type { Annotation } from '../annotations/annotation';
import { paletteByStroke, PALETTE } from '../kernels/palette';
import { recentToolAt, withRecentTool } from '../kernels/recentTools';
import { symbolById, type KsSymbol } from '../tools/symbols';
import { BUILTIN_SETS, SYMBOL_SET_ID, SYMBOL_TOOLS } from './builtinSets';
import { toolFromMarkup } from './saveAsTool';
import {
  MY_TOOLS_KEY,
  parseMyTools,
  presetOf,
  storedMyTools,
  toolForTemplate,
  type ArmedPreset,
  type ChestEntry,
  type TemplateTool,
  type ToolSet,
} from './toolChestModel';

export const RECENT_SET_ID = 'recent';
export const MY_TOOLS_SET_ID = 'my-tools';

export interface ToolChestOptions {
  /** True, after saying why, when editing tools may not be armed. */
  refused(): boolean;
  /** Activates a drawing tool with a preset (the tool is reset first). */
  arm(toolName: string, preset: ArmedPreset): void;
  /** Activates the symbol stamp with a symbol and no preset. */
  armSymbol(symbol: KsSymbol): void;
  /** Makes sure a count category exists (with a palette colour id) and makes it active. */
  ensureCountCategory(name: string, colourId: string): void;
  setStatus(text: string): void;
  /** Shows the tool chest panel. */
  open(): void;
}

function readMyTools(): TemplateTool[] {
  return parseMyTools(readJson<unknown>(MY_TOOLS_KEY));
}

export function useToolChest(options: ToolChestOptions) {
  const latest = useRef(options);
  latest.current = options;
  const [myTools, setMyTools] = useState<TemplateTool[]>(readMyTools);
  const [recentIds, setRecentIds] = useState<readonly string[]>([]);
  const [activeToolId, setActiveToolId] = useState<string | null>(null);

  useEffect(() => accountSettings.subscribe((names) => names.includes('myTools') && setMyTools(readMyTools())), []);

  const byId = useMemo(() => {
    const all: ChestEntry[] = [...myTools, ...BUILTIN_SETS.flatMap((set) => set.tools), ...SYMBOL_TOOLS];
    return new Map(all.map((entry) => [entry.id, entry]));
  }, [myTools]);
  const recent = useMemo(() => recentIds.map((id) => byId.get(id)).filter((e): e is ChestEntry => e !== undefined), [recentIds, byId]);

  const sets = useMemo((): ToolSet[] => {
    const list: ToolSet[] = [];
    if (recent.length > 0) list.push({ id: RECENT_SET_ID, name: koreanText('toolchest.recent'), builtin: false, tools: recent });
    list.push({ id: MY_TOOLS_SET_ID, name: koreanText('toolchest.myTools'), builtin: false, tools: myTools });
    list.push(...BUILTIN_SETS);
    list.push({ id: SYMBOL_SET_ID, name: koreanText('toolchest.symbols'), builtin: true, tools: SYMBOL_TOOLS });
    return list;
  }, [recent, myTools]);

  const saveMyTools = useCallback((next: TemplateTool[]) => {
    setMyTools(next);
    writeJson(MY_TOOLS_KEY, storedMyTools(next));
    accountSettings.changed('myTools');
  }, []);

  const armEntry = useCallback((entry: ChestEntry) => {
    const o = latest.current;
    if (o.refused()) return;
    setRecentIds((ids) => withRecentTool(ids, entry.id));
    setActiveToolId(entry.id);
    if (entry.kind === 'symbol') {
      const symbol = symbolById(entry.symbolId);
      if (symbol) o.armSymbol(symbol);
      return;
    }
    const { template } = entry;
    const countSubject = template.countSubject?.trim();
    if (template.annotationType === 'count' && countSubject) {
      const colour = paletteByStroke(template.style.strokeColor ?? '') ?? PALETTE[0]!;
      o.ensureCountCategory(countSubject, colour.id);
    }
    o.arm(toolForTemplate(template), presetOf(template));
    o.setStatus(uiText('toolchest.armed', { name: entry.name }));
  }, []);

  /** The n-th recent entry (number keys); false when there is none, so the key goes through. */
  const armHotkey = useCallback(
    (key: string): boolean => {
      const entry = recentToolAt(recent, Number(key));
      if (!entry) return false;
      armEntry(entry);
      return true;
    },
    [recent, armEntry],
  );

  const addMyTool = useCallback(
    (annotation: Annotation, name?: string) => {
      const tool = toolFromMarkup(annotation, name);
      saveMyTools([...myTools, tool]);
      latest.current.setStatus(uiText('toolchest.saved', { name: tool.name }));
      latest.current.open();
    },
    [myTools, saveMyTools],
  );

  const removeMyTool = useCallback(
    (id: string) => {
      saveMyTools(myTools.filter((tool) => tool.id !== id));
      setRecentIds((ids) => ids.filter((other) => other !== id));
      setActiveToolId((active) => (active === id ? null : active));
    },
    [myTools, saveMyTools],
  );

  const renameMyTool = useCallback(
    (id: string, rawName: string) => {
      const name = rawName.trim();
      const tool = myTools.find((t) => t.id === id);
      if (!tool || !name || name === tool.name) return;
      saveMyTools(myTools.map((t) => (t.id === id ? { ...t, name } : t)));
    },
    [myTools, saveMyTools],
  );

  return {
    sets,
    recent,
    activeToolId,
    /** Another tool was chosen without the chest: nothing of it is armed any more. */
    clearActive: useCallback(() => setActiveToolId(null), []),
    armEntry,
    armHotkey,
    addMyTool,
    removeMyTool,
    renameMyTool,
  };
}

export type ToolChestState = ReturnType<typeof useToolChest>;
