// Never built: test-waits.sh must name lines 5, 6, 7 and 10 here, and no other.
void probe()
{
    bool done = false;
    QTest::qWait(100);
    QTest::qWaitFor([&] { return done; });
    QTest::qWaitFor([&] { return done; }, 5000);
    // wait-ok: a moment at random is the point
    QThread::msleep(10);
    process.waitForFinished();
    QTest::qWaitFor([&] { return done; }, testsupport::kPatience);
    QTest::qWaitForWindowActive(&w, 120'000); // QTest::qWait(5) in a comment
}
