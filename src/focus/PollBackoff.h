#pragma once

namespace pendril {

// How many fires of a repeating poll to let pass after absurd answers: none after a sane answer,
// and after each absurd answer in a row twice as many as after the one before (1, 2, 4...), at
// most `most`. A source that keeps answering absurdly is asked ever less often; one that answers
// sanely again is asked at the usual pace at once.
class PollBackoff {
public:
    explicit PollBackoff(int most)
        : m_most(most)
    {
    }

    // The timer fired: whether to poll now.
    bool fire();
    // The answer to the last poll.
    void answered(bool absurd);
    // Another source: asked at the usual pace.
    void reset();

private:
    int m_most;
    // Fires still to let pass.
    int m_skip = 0;
    // Fires to let pass after the next absurd answer.
    int m_next = 1;
};

} // namespace pendril
