"""Fixtures of the end-to-end tests; the API they give is documented in harness.py and wm_desktop.py."""

import shutil

import pytest

import harness
from wm_desktop import WmDesktop


@pytest.fixture(scope="session")
def xserver():
    server = harness.XServer()
    yield server
    server.close()


@pytest.fixture(scope="session")
def wine_template(xserver):
    return harness.build_template(xserver.display)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def _keep_failure_screen(request, session, folder, prefix):
    failed = getattr(request.node, "report_call", None) is not None and request.node.report_call.failed
    if failed:
        # What the desktop looked like when the test failed, kept beside the test's prefix.
        shot = folder / "failure.png"
        try:
            session.screenshot(shot)
            print("screen at the failure: %s (prefix kept in %s)" % (shot, prefix))
        except Exception as error:
            print("no screenshot of the failure: %s" % error)
    return failed


@pytest.fixture
def desktop(request, wine_template, xserver, tmp_path):
    prefix = tmp_path / "prefix"
    session = harness.Desktop.create(wine_template, prefix, xserver.display)
    yield session
    failed = _keep_failure_screen(request, session, tmp_path, prefix)
    session.close()
    if not failed:
        shutil.rmtree(prefix, ignore_errors=True)


@pytest.fixture
def wm_desktop(request, wine_template, tmp_path):
    session = WmDesktop.create(wine_template, tmp_path)
    yield session
    failed = _keep_failure_screen(request, session, tmp_path, session.prefix)
    session.close()
    if not failed:
        shutil.rmtree(session.prefix, ignore_errors=True)
