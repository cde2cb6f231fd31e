import os
import pathlib
import select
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
