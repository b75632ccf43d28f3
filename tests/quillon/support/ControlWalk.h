#pragma once
// A seeded random walk over a window's actions: after every step a check
// names any offered control whose object the engine does not hold (or a
// status that claims what did not happen). A failure prints the seed and the
// trail of actions, so the walk can be replayed with NIMBREL_WALK_SEED.
#include <QTest>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace quillon::test {

struct WalkAction {
    QString name;
    std::function<void()> run;
};

// The seed to use: NIMBREL_WALK_SEED when set, otherwise the given default.
inline unsigned WalkSeed(unsigned fallback) {
    if (const char* text = std::getenv("NIMBREL_WALK_SEED")) return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return fallback;
}

// Runs `steps` actions drawn from `actions`; `check` returns an empty text
// when every offered control is backed by the engine, otherwise what is wrong.
// Returns false (after QFAIL-style reporting) at the first broken step.
inline bool RandomWalk(const std::vector<WalkAction>& actions, const std::function<QString()>& check, unsigned seed,
                       int steps) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> pick(0, actions.size() - 1);
    QStringList trail;
    for (int step = 0; step < steps; ++step) {
        const WalkAction& action = actions[pick(generator)];
        trail << action.name;
        action.run();
        if (QTest::currentTestFailed()) {
            qWarning("walk seed %u failed inside step %d (%s); trail: %s", seed, step, qPrintable(action.name),
                     qPrintable(trail.join(", ")));
            return false;
        }
        const QString broken = check();
        if (!broken.isEmpty()) {
            QTest::qFail(qPrintable(QString("walk seed %1, step %2 (%3): %4\ntrail: %5")
                                        .arg(seed)
                                        .arg(step)
                                        .arg(action.name, broken, trail.join(", "))),
                         __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

} // namespace quillon::test
