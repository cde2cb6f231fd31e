import os
import pathlib
import select
import signal
import subprocess
import sys

import pytest

import atspi_helpers as h

HERE = pathlib.Path(__file__).resolve().parent


@pytest.hookimpl(tryfirst=True, hookwrapper=True)
def pytest_runtest_makereport(item, call):
    # Lets fixtures see whether their test failed, to keep evidence while the app still runs.
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def _register_pid(pid):
    pidfile = os.environ.get("HARNESS_PIDFILE")
    if pidfile:
        with open(pidfile, "a") as f:
            f.write(f"{pid}\n")


@pytest.fixture(scope="session", autouse=True)
def no_instance_of_the_harness():
    """Each test starts 栖页 on folders of its own, on the one session bus where only one
    instance owns the application's name: one the harness started itself (when it was not run
    with HARNESS_NO_AUTOLAUNCH=1) would take every later start's request. It is stopped as the
    harness stops it, by its process group."""
    pid = os.environ.get("HARNESS_APP_PID")
    if pid:
        try:
            os.killpg(int(pid), signal.SIGTERM)
        except ProcessLookupError:
            pass
        else:
            h.wait_for(lambda: not _alive(int(pid)), what="the harness's own instance to end")
    yield


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child of the harness that ended stays a zombie until the harness reaps it.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(") ", 1)[1][0] != "Z"
    except FileNotFoundError:
        return False


@pytest.fixture(scope="module")
def notification_server():
    """A desktop notification server on the session bus; each Notify is a JSON line on its
    stdout."""
    proc = subprocess.Popen([sys.executable, str(HERE / "fake_notification_server.py")],
                            stdout=subprocess.PIPE, text=True, start_new_session=True)
    _register_pid(proc.pid)
    try:
        ready, _, _ = select.select([proc.stdout], [], [], 15)
        assert ready and proc.stdout.readline().strip() == "ready", "notification server"
        yield proc
    finally:
        h.stop_process_group(proc)
