import pytest


@pytest.hookimpl(tryfirst=True, hookwrapper=True)
def pytest_runtest_makereport(item, call):
    # Lets fixtures see whether their test failed, to keep evidence while the app still runs.
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)
