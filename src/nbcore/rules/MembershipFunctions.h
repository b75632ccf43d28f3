#pragma once
// Membership functions of fuzzy variables, the set of functions of one
// variable and the ordered list of the sets of all inputs or all outputs.
// Rule atoms address a variable by its position in a list and a function by
// its position in the variable's set.
//
// Texts that may be absent (names, type words) are held as strings; the empty
// text stands for "none".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

class TBasicMF {
public:
    virtual ~TBasicMF() = default;
    // Degree, from 0 to 1, to which x belongs to the function's class.
    virtual double GetMembership(double x) const = 0;
    virtual std::unique_ptr<TBasicMF> Clone() const = 0;

    const std::string& GetType() const { return type_; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

protected:
    TBasicMF(std::string type, std::string name) : type_(std::move(type)), name_(std::move(name)) {}
    TBasicMF(const TBasicMF&) = default;
    TBasicMF& operator=(const TBasicMF&) = default;

private:
    std::string type_;
    std::string name_;
};

class TBoundedMF : public TBasicMF {
public:
    double GetLeftBound() const { return left_; }
    double GetRightBound() const { return right_; }
    void SetLeftBound(double v) { left_ = v; }
    void SetRightBound(double v) { right_ = v; }

protected:
    TBoundedMF(std::string type, std::string name, double left, double right)
        : TBasicMF(std::move(type), std::move(name)), left_(left), right_(right) {}

private:
    double left_ = 0.0;
    double right_ = 0.0;
};

class TCentredMF : public TBasicMF {
public:
    double GetCentre() const { return centre_; }
    void SetCentre(double v) { centre_ = v; }

protected:
    TCentredMF(std::string type, std::string name, double centre)
        : TBasicMF(std::move(type), std::move(name)), centre_(centre) {}

private:
    double centre_ = 0.0;
};

// 0 outside [L, R], 1 at C, linear on each side.
class TTriangularMF : public TBoundedMF {
public:
    static constexpr std::string_view kType = "Triangular";
    explicit TTriangularMF(std::string name = {}, double left = 0.0, double centre = 0.0, double right = 0.0)
        : TBoundedMF(std::string(kType), std::move(name), left, right), centre_(centre) {}
    double GetCentre() const { return centre_; }
    void SetCentre(double v) { centre_ = v; }
    double GetMembership(double x) const override;
    std::unique_ptr<TBasicMF> Clone() const override { return std::make_unique<TTriangularMF>(*this); }

private:
    double centre_;
};

// 1 on [L, R], 0 elsewhere.
class TRectangularMF : public TBoundedMF {
public:
    static constexpr std::string_view kType = "Rectangular";
    explicit TRectangularMF(std::string name = {}, double left = 0.0, double right = 0.0)
        : TBoundedMF(std::string(kType), std::move(name), left, right) {}
    double GetMembership(double x) const override;
    std::unique_ptr<TBasicMF> Clone() const override { return std::make_unique<TRectangularMF>(*this); }
};

// 1 up to its centre, falling to 0 at its right bound.
class TLShoulderTriangularMF : public TCentredMF {
public:
    static constexpr std::string_view kType = "LeftShoulderedTriangular";
    explicit TLShoulderTriangularMF(std::string name = {}, double centre = 0.0, double right = 0.0)
        : TCentredMF(std::string(kType), std::move(name), centre), right_(right) {}
    double GetRightBound() const { return right_; }
    void SetRightBound(double v) { right_ = v; }
    double GetMembership(double x) const override;
    std::unique_ptr<TBasicMF> Clone() const override { return std::make_unique<TLShoulderTriangularMF>(*this); }

private:
    double right_;
};

// 0 below its left bound, rising to 1 at its centre and staying there.
class TRShoulderTriangularMF : public TCentredMF {
public:
    static constexpr std::string_view kType = "RightShoulderedTriangular";
    explicit TRShoulderTriangularMF(std::string name = {}, double left = 0.0, double centre = 0.0)
        : TCentredMF(std::string(kType), std::move(name), centre), left_(left) {}
    double GetLeftBound() const { return left_; }
    void SetLeftBound(double v) { left_ = v; }
    double GetMembership(double x) const override;
    std::unique_ptr<TBasicMF> Clone() const override { return std::make_unique<TRShoulderTriangularMF>(*this); }

private:
    double left_;
};

// 1 at exactly its centre, 0 elsewhere.
class TSingletonMF : public TCentredMF {
public:
    static constexpr std::string_view kType = "Singleton";
    explicit TSingletonMF(std::string name = {}, double centre = 0.0)
        : TCentredMF(std::string(kType), std::move(name), centre) {}
    double GetMembership(double x) const override;
    std::unique_ptr<TBasicMF> Clone() const override { return std::make_unique<TSingletonMF>(*this); }
};

// The membership functions of one variable. Slots start empty.
class TBasicMFSet {
public:
    TBasicMFSet(std::string type, std::string name, int32_t count, double lowerBound, double upperBound);
    TBasicMFSet(const TBasicMFSet& other);
    TBasicMFSet& operator=(const TBasicMFSet& other);
    TBasicMFSet(TBasicMFSet&&) noexcept = default;
    TBasicMFSet& operator=(TBasicMFSet&&) noexcept = default;
    virtual ~TBasicMFSet() = default;

    int32_t Count() const { return static_cast<int32_t>(functions_.size()); }
    // The function at j, or null for a slot never filled.
    TBasicMF* GetMF(int32_t j);
    const TBasicMF* GetMF(int32_t j) const;
    // Stores the function at j, deleting one already there.
    void SetMF(int32_t j, std::unique_ptr<TBasicMF> function);
    // Position of the first function of that name (case ignored), or -1.
    int32_t FindMF(std::string_view name) const;
    // The membership of x in every function, in set order.
    std::vector<double> Fuzzify(double x) const;

    const std::string& GetName() const { return name_; }
    const std::string& GetType() const { return type_; }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetType(std::string type) { type_ = std::move(type); }
    double GetLowerBound() const { return lower_; }
    double GetUpperBound() const { return upper_; }
    void SetBounds(double lower, double upper) {
        lower_ = lower;
        upper_ = upper;
    }

private:
    std::string name_;
    std::string type_;
    std::vector<std::unique_ptr<TBasicMF>> functions_;
    double lower_;
    double upper_;
};

// The sets of all inputs or all outputs, in variable order. Slots start empty.
class TMFSetList {
public:
    explicit TMFSetList(int32_t count, std::string name = {});
    TMFSetList(const TMFSetList& other);
    TMFSetList& operator=(const TMFSetList& other);
    TMFSetList(TMFSetList&&) noexcept = default;
    TMFSetList& operator=(TMFSetList&&) noexcept = default;
    ~TMFSetList() = default;

    int32_t Count() const { return static_cast<int32_t>(sets_.size()); }
    // The set at i, or null for a slot never filled.
    TBasicMFSet* GetMFSet(int32_t i);
    const TBasicMFSet* GetMFSet(int32_t i) const;
    // Stores the set at i, deleting one already there.
    void SetMFSet(int32_t i, std::unique_ptr<TBasicMFSet> set);
    // Position of the first set of that name (case ignored), or -1.
    int32_t FindMFSet(std::string_view name) const;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::vector<std::unique_ptr<TBasicMFSet>> sets_;
    std::string name_;
};

} // namespace nimbrel
