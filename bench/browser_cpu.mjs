// The CPU of a browser and all of its child processes, read from /proc.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';

export const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));

// The fields of /proc/PID/stat after the command name, which may itself hold spaces.
function statFields(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

// rootPid and every process below it.
export function processTree(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(statFields(entry)[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  const all = [];
  const visit = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(rootPid);
  return all;
}

// The user and system ticks of pids, in all and by Chromium's process type (--type=renderer,
// gpu-process, ...; the browser process has none).
export function cpuTicks(pids) {
  const byName = {};
  let total = 0;
  for (const pid of pids) {
    try {
      const fields = statFields(pid);
      const ticks = Number(fields[11]) + Number(fields[12]);
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (/--type=([\w-]+)/.exec(command) || [null, 'browser'])[1];
      byName[type] = (byName[type] || 0) + ticks;
      total += ticks;
    } catch {
      // The process ended meanwhile.
    }
  }
  return {total, byName};
}
