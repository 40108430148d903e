// The desktop capability report is started here at launch; the offline store registers what it runs.
// It never delays or stops start-up.
type ReportStarter = () => Promise<unknown>;

let starter: ReportStarter | null = null;
let started = false;

export function registerCapabilityReport(run: ReportStarter): void {
  starter = run;
}

/** Starts the registered report once in the background. */
export function startCapabilityReport(onFailure: (error: unknown) => void): void {
  if (started || !starter) return;
  started = true;
  try {
    starter().catch(onFailure);
  } catch (error) {
    console.warn('capability report did not start', error);
  }
}
