#pragma once
// One command's pricing (a recalculation, a roll-up, the pricing of rows):
// the fee programs are compiled many times over in it, once for every unit
// and roll-up. While a run is open the problems composefeeformulas finds
// are kept, each text once, and told in one message when the outermost run
// ends. A message is never shown while the project's database is inside a
// transaction (the box would wait for the user with the transaction open):
// it is then told as soon as the program is back in its event loop.
namespace gj::project {
class ProjectSession;
}

namespace gj::calc {

class FeeProblemRun {
public:
    explicit FeeProblemRun(const project::ProjectSession& session);
    ~FeeProblemRun();
    FeeProblemRun(const FeeProblemRun&) = delete;
    FeeProblemRun& operator=(const FeeProblemRun&) = delete;

private:
    const project::ProjectSession& m_session;
};

}  // namespace gj::calc
