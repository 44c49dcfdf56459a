// The data of the side-by-side benchmark as the peer engines get it: the same SQLite
// database as Merivo's, read through the sqlite3 command's JSON output (a child process)
// and JSON.parse, which are part of the process being measured.
'use strict';

const { execFileSync } = require('child_process');

function query(db, sql) {
  const json = execFileSync('sqlite3', ['-readonly', '-json', db, sql], {
    maxBuffer: 4 * 1024 * 1024 * 1024,
  });
  // sqlite3 prints nothing at all for a query without rows.
  return json.length === 0 ? [] : JSON.parse(json);
}

// The customers (id, name, city and n, their number of orders), each with its orders (id,
// item, amount), read in two queries.
function customersWithOrders(db, customersSql, ordersSql) {
  const customers = query(db, customersSql);
  const byId = new Map();
  for (const customer of customers) {
    customer.orders = [];
    byId.set(customer.id, customer);
  }
  for (const order of query(db, ordersSql))
    byId.get(order.customer_id).orders.push(order);
  return customers;
}

module.exports = { query, customersWithOrders };
