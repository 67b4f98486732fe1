// tests/audio/WaveDirectionLifeTest.cpp — every transition of a wave-layer direction's life,
// from every state, as one table: the run of a stepped measurement (opened, running, left
// running idle, taken up, waiting, running again) and the ways out of it; and what the layer
// derives from a state (a device open, circulating unless lost, held by a caller).
#include "audio/WaveDirectionLife.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using S = WaveLifeState;
using E = WaveLifeEvent;

const char* Name(S s)
{
    switch (s) {
    case S::Closed: return "Closed";
    case S::Opened: return "Opened";
    case S::Running: return "Running";
    case S::Waiting: return "Waiting";
    case S::Idle: return "Idle";
    }
    return "?";
}

const char* Name(E e)
{
    switch (e) {
    case E::OpenedAfresh: return "OpenedAfresh";
    case E::OpenedKept: return "OpenedKept";
    case E::TookUp: return "TookUp";
    case E::Started: return "Started";
    case E::Halted: return "Halted";
    case E::LeftRunning: return "LeftRunning";
    case E::Closed: return "Closed";
    }
    return "?";
}

// A life as {state, tookUp, kept}.
WaveLife L(S state, bool tookUp = false, bool kept = false) { return {state, tookUp, kept}; }

TEST(WaveDirectionLife, EveryTransitionFromEveryState)
{
    struct Case {
        WaveLife from;
        E event;
        bool runsOn;
        WaveLife to;
    };
    const Case cases[] = {
        // A fresh open from anywhere: a caller's device, no lead-in spared, kept as asked.
        {L(S::Closed), E::OpenedAfresh, false, L(S::Opened)},
        {L(S::Idle, false, true), E::OpenedAfresh, false, L(S::Opened)},
        {L(S::Waiting, true, true), E::OpenedAfresh, false, L(S::Opened)},
        {L(S::Running, true, true), E::OpenedAfresh, false, L(S::Opened)},
        {L(S::Closed), E::OpenedKept, false, L(S::Opened, false, true)},
        {L(S::Idle, false, true), E::OpenedKept, false, L(S::Opened, false, true)},
        {L(S::Running), E::OpenedKept, false, L(S::Opened, false, true)},
        // Only a device running idle is taken up, and it stays kept.
        {L(S::Idle, false, true), E::TookUp, false, L(S::Waiting, true, true)},
        {L(S::Closed), E::TookUp, false, L(S::Closed)},
        {L(S::Opened, false, true), E::TookUp, false, L(S::Opened, false, true)},
        {L(S::Running), E::TookUp, false, L(S::Running)},
        {L(S::Waiting, true, true), E::TookUp, false, L(S::Waiting, true, true)},
        // A start runs the caller's callback; it needs a caller; kept and took-up carry over.
        {L(S::Opened), E::Started, false, L(S::Running)},
        {L(S::Opened, false, true), E::Started, false, L(S::Running, false, true)},
        {L(S::Waiting, true, true), E::Started, false, L(S::Running, true, true)},
        {L(S::Running, true, true), E::Started, false, L(S::Running, true, true)},
        {L(S::Closed), E::Started, false, L(S::Closed)},
        {L(S::Idle, false, true), E::Started, false, L(S::Idle, false, true)},
        // A halt stops the device, or, kept and healthy, only the caller's callback.
        {L(S::Running), E::Halted, false, L(S::Opened)},
        {L(S::Running, true, true), E::Halted, true, L(S::Waiting, true, true)},
        {L(S::Running, false, true), E::Halted, false, L(S::Opened, false, true)}, // lost or failed
        {L(S::Running), E::Halted, true, L(S::Opened)}, // not kept: nothing runs on
        {L(S::Waiting, true, true), E::Halted, true, L(S::Waiting, true, true)},
        {L(S::Waiting, true, true), E::Halted, false, L(S::Opened, true, true)},
        {L(S::Opened), E::Halted, false, L(S::Opened)},
        {L(S::Idle, false, true), E::Halted, true, L(S::Idle, false, true)},
        {L(S::Idle, false, true), E::Halted, false, L(S::Idle, false, true)}, // no caller's to stop
        {L(S::Closed), E::Halted, false, L(S::Closed)},
        // A kept, healthy device its caller closes runs on for none; any other stays as it is
        // (the layer closes it).
        {L(S::Running, true, true), E::LeftRunning, true, L(S::Idle, false, true)},
        {L(S::Waiting, true, true), E::LeftRunning, true, L(S::Idle, false, true)},
        {L(S::Opened, false, true), E::LeftRunning, true, L(S::Idle, false, true)},
        {L(S::Running, false, true), E::LeftRunning, false, L(S::Running, false, true)},
        {L(S::Running), E::LeftRunning, true, L(S::Running)},
        {L(S::Idle, false, true), E::LeftRunning, true, L(S::Idle, false, true)},
        {L(S::Closed), E::LeftRunning, true, L(S::Closed)},
        // A close ends every state, and with it the keeping.
        {L(S::Running, true, true), E::Closed, false, L(S::Closed)},
        {L(S::Idle, false, true), E::Closed, false, L(S::Closed)},
        {L(S::Waiting, true, true), E::Closed, false, L(S::Closed)},
        {L(S::Opened), E::Closed, false, L(S::Closed)},
    };
    for (const Case& c : cases) {
        const WaveLife to = NextWaveLife(c.from, c.event, c.runsOn);
        const auto where = ::testing::Message() << Name(c.from.state) << (c.from.kept ? " kept" : "") << " --"
                                                << Name(c.event) << (c.runsOn ? " runsOn" : "") << "--> "
                                                << Name(to.state);
        EXPECT_EQ(to.state, c.to.state) << where;
        EXPECT_EQ(to.tookUp, c.to.tookUp) << where;
        EXPECT_EQ(to.kept, c.to.kept) << where;
    }
}

// What the layer's worker and readers derive from a state: a device open, frames circulating
// (stopped at once by a loss, whatever the state), a caller holding it.
TEST(WaveDirectionLife, WhatEachStateMeansToTheWorkerAndTheReaders)
{
    struct Case {
        S state;
        bool device;
        bool circulates;
        bool held;
    };
    const Case cases[] = {
        {S::Closed, false, false, false},
        {S::Opened, true, false, true},
        {S::Running, true, true, true},
        {S::Waiting, true, true, true},
        {S::Idle, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.state));
        EXPECT_EQ(HasDevice(c.state), c.device);
        EXPECT_EQ(Circulates(c.state, false), c.circulates);
        EXPECT_FALSE(Circulates(c.state, true));
        EXPECT_EQ(HeldByCaller(c.state), c.held);
    }
}

// Of all the lives any sequence of events reaches from a closed direction, none waits or runs
// idle on a device that was not kept, none is idle with a caller's take-up left on it, and only
// a kept device was taken up: a device not kept never runs without its caller's callback.
TEST(WaveDirectionLife, OnlyAKeptDeviceRunsOnWithoutItsCaller)
{
    const E events[] = {E::OpenedAfresh, E::OpenedKept, E::TookUp, E::Started, E::Halted, E::LeftRunning, E::Closed};
    std::vector<WaveLife> reached{WaveLife{}};
    const auto same = [](WaveLife a, WaveLife b) { return a.state == b.state && a.tookUp == b.tookUp && a.kept == b.kept; };
    for (std::size_t next = 0; next < reached.size(); ++next)
        for (E event : events)
            for (bool runsOn : {false, true}) {
                const WaveLife to = NextWaveLife(reached[next], event, runsOn);
                if (std::none_of(reached.begin(), reached.end(), [&](WaveLife r) { return same(r, to); }))
                    reached.push_back(to);
            }
    bool reachedIdle = false;
    for (const WaveLife& life : reached) {
        SCOPED_TRACE(::testing::Message() << Name(life.state) << (life.kept ? " kept" : "") << (life.tookUp ? " tookUp" : ""));
        reachedIdle = reachedIdle || life.state == S::Idle;
        if (!life.kept) {
            EXPECT_NE(life.state, S::Waiting);
            EXPECT_NE(life.state, S::Idle);
            EXPECT_FALSE(life.tookUp);
        }
        if (life.state == S::Idle) {
            EXPECT_FALSE(life.tookUp);
        }
        if (life.state == S::Closed) {
            EXPECT_FALSE(life.kept);
        }
    }
    EXPECT_TRUE(reachedIdle);
}

// A stepped run's steps, one after another, as the layer moves a kept output through them.
TEST(WaveDirectionLife, AKeptRunGoesRoundItsStepsOnOneDevice)
{
    WaveLife life;
    life = NextWaveLife(life, E::OpenedKept);
    life = NextWaveLife(life, E::Started);
    for (int step = 2; step <= 4; ++step) {
        SCOPED_TRACE(step);
        life = NextWaveLife(life, E::LeftRunning, true);
        EXPECT_EQ(life.state, S::Idle);
        EXPECT_FALSE(HeldByCaller(life.state));
        life = NextWaveLife(life, E::TookUp);
        EXPECT_EQ(life.state, S::Waiting);
        EXPECT_TRUE(life.tookUp);
        EXPECT_TRUE(life.kept);
        life = NextWaveLife(life, E::Started);
        EXPECT_EQ(life.state, S::Running);
    }
    life = NextWaveLife(life, E::LeftRunning, true);
    life = NextWaveLife(life, E::Closed); // keeping ends
    EXPECT_EQ(life.state, S::Closed);
    EXPECT_FALSE(life.kept);
}

} // namespace
