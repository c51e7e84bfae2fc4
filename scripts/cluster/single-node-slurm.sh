#!/usr/bin/env bash
# A Slurm cluster of one node on this machine, for trying the job array and
# for the tests: munged, slurmctld and slurmd with their own key, socket,
# ports and state in one folder; nothing is registered with the init system.
#
#   single-node-slurm.sh start DIR   starts it (prints "export SLURM_CONF=…")
#   single-node-slurm.sh stop DIR    cancels what is left and stops the daemons
#
# Needs root (slurmd runs the jobs as their users) and the Debian packages
# slurm-wlm and munge (scripts/install-deps.sh).
set -uo pipefail
what=${1:?start or stop}
d=${2:?folder}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

stop_pid() {  # stops the process in pid file $1, by its id only
  [ -f "$1" ] || return 0
  local pid
  pid=$(cat "$1" 2>/dev/null)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  return 0
}

case "$what" in
start)
  command -v slurmctld >/dev/null && command -v munged >/dev/null || {
    echo "slurm-wlm and munge are not installed" >&2; exit 77; }
  [ "$(id -u)" -eq 0 ] || { echo "a Slurm node needs root" >&2; exit 77; }
  mkdir -p "$d"/state "$d"/spool "$d"/run "$d"/log "$d"/munge
  d=$(cd "$d" && pwd)
  chmod 700 "$d"/munge
  # Its own key and socket, so that it neither needs nor disturbs a munged of the machine.
  [ -f "$d"/munge/key ] || dd if=/dev/urandom of="$d"/munge/key bs=128 count=1 status=none
  chmod 600 "$d"/munge/key
  munged --force --key-file="$d"/munge/key --socket="$d"/munge/socket \
    --pid-file="$d"/run/munged.pid --log-file="$d"/log/munged.log \
    --seed-file="$d"/munge/seed >/dev/null 2>&1 || { echo "munged did not start" >&2; exit 1; }
  host=$(hostname -s)
  cpus=$(slurmd -C 2>/dev/null | sed -n 's/.*CPUs=\([0-9]*\).*/\1/p')
  mem=$(slurmd -C 2>/dev/null | sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p')
  cat > "$d"/slurm.conf <<CONF
ClusterName=mirelltest
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$d/munge/socket
CredType=cred/munge
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool
SlurmctldPidFile=$d/run/slurmctld.pid
SlurmdPidFile=$d/run/slurmd.pid
SlurmctldLogFile=$d/log/slurmctld.log
SlurmdLogFile=$d/log/slurmd.log
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
SchedulerType=sched/builtin
NodeName=$host CPUs=${cpus:-1} RealMemory=${mem:-1000} State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$d"/slurm.conf
  slurmctld -c >/dev/null 2>&1 || { echo "slurmctld did not start" >&2; exit 1; }
  slurmd >/dev/null 2>&1 || { echo "slurmd did not start" >&2; exit 1; }
  for _ in $(seq 1 100); do
    sinfo -h -o %T 2>/dev/null | grep -qx idle && { echo "export SLURM_CONF=$d/slurm.conf"; exit 0; }
    sleep 0.1
  done
  echo "the node did not come up; see $d/log" >&2
  exit 1
  ;;
stop)
  d=$(cd "$d" 2>/dev/null && pwd) || exit 0
  if [ -f "$d"/slurm.conf ]; then
    SLURM_CONF="$d"/slurm.conf scancel --quiet --cluster=mirelltest -u root 2>/dev/null
  fi
  stop_pid "$d"/run/slurmd.pid
  stop_pid "$d"/run/slurmctld.pid
  stop_pid "$d"/run/munged.pid
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
