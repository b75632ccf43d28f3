#pragma once
// Error objects: accumulate a network's error over patterns (desired and
// actual output vectors) and report one number, with an optional weight-penalty
// term from the penalty part of the trainer parameter record.
namespace nimbrel {

class TKQstructure;

class TErrorObj {
public:
    virtual ~TErrorObj() = default;
    virtual void Reset() = 0;
    virtual void AddPattern(const double* desired, const double* actual) = 0;
    virtual double GetError() const = 0;
    // Adds the penalty of count weights (scale 1.0) to the sum.
    virtual void AddPenalty(int count, const double* weights, const TKQstructure* penalty) = 0;

    // The penalty term of a WEIGHTPENALTY record ("NONE", "QUADPENALTY" or
    // "LWF", case ignored); 0.0 without a record. Changes nothing.
    static double Penalty(int count, const double* weights, const TKQstructure* penalty, double scale);

    int GetOutputs() const { return outputs; }
    int GetPatterns() const { return patterns; }

protected:
    // Refuses fewer than one output.
    explicit TErrorObj(int outputs);

    int outputs;
    int patterns = 0;
};

// Root-mean-square error: sqrt(sum / outputs / patterns).
class TErrorRMSObj : public TErrorObj {
public:
    explicit TErrorRMSObj(int outputs) : TErrorObj(outputs) {}
    void Reset() override;
    void AddPattern(const double* desired, const double* actual) override;
    double GetError() const override;
    void AddPenalty(int count, const double* weights, const TKQstructure* penalty) override;

private:
    double sum = 0.0;
};

// Cross-entropy error: the plain sum of the terms.
class TErrorCrossEntropyObj : public TErrorObj {
public:
    explicit TErrorCrossEntropyObj(int outputs) : TErrorObj(outputs) {}
    void Reset() override;
    void AddPattern(const double* desired, const double* actual) override;
    double GetError() const override { return sum; }
    void AddPenalty(int count, const double* weights, const TKQstructure* penalty) override;

private:
    double sum = 0.0;
};

} // namespace nimbrel
