#pragma once

class Database;
class Clock;

// Start-up sweeps, run by every workstation at every start; running them twice changes nothing.
// Expires cards past their date and fixed-rent readers with no loans left, and closes the
// packages of expired fixed-rent readers. Cards "挂失" and "注销" are left alone.
void SweepReaderStatus(const Database &db, const Clock &clock);
// Marks reservations older than three days "失效" and returns their copies still "预定" to "在馆".
void SweepReservations(const Database &db, const Clock &clock);
