#pragma once

#include <chrono>
#include <string>

// The figures of the foundation benchmarks, each against its reference, gathered by one run.

typedef std::chrono::steady_clock BenchClock;

// Every figure is the best of this many runs: the one least disturbed by the rest of the machine.
const int kBenchRuns = 5;

inline double SecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

struct PackFigures
{
    double deflatedEngine;
    double deflatedMinizip;
};

struct DecryptFigures
{
    double instructions;
    double tables;
    bool hasInstructions;
    double fileSeconds;
    double readSeconds;
    double decryptSeconds;
};

struct TextTableFigures
{
    double loadSeconds;
    double parseSeconds;
    // Writing, for the first time, as much memory as a load must fill anew.
    double freshSeconds;
};

// Each prints its details; a figure of 0 means the run failed.
PackFigures BenchPackReading();
void BenchPackRegistration();
DecryptFigures BenchDecrypting();
TextTableFigures BenchTextTable(const std::string& xmlPath);
