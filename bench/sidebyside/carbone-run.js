// Renders with carbone for the side-by-side benchmark. The data comes from the same SQLite
// database as Merivo's (data.js), and reading it is part of the process being measured.
//   node carbone-run.js report TEMPLATE DB SQL OUT    one document, the rows as d.rows
//   node carbone-run.js json TEMPLATE DATA OUT        one document, the data a JSON file read
//                                                     and parsed here
//   node carbone-run.js batch TEMPLATE DB OUTFOLDER   one document per customer, in a loop
//   node carbone-run.js masterdetail TEMPLATE DB CUSTOMERS_SQL ORDERS_SQL OUT
//                                                     one document, d.customers each with
//                                                     its orders
// carbone is found through NODE_PATH (the folder the benchmark installed it into).
'use strict';

const fs = require('fs');
const path = require('path');
const carbone = require('carbone');
const { query, customersWithOrders } = require('./data');

function render(template, data) {
  return new Promise((resolve, reject) => {
    carbone.render(template, data, {}, (error, result) => {
      if (error) {
        reject(new Error(`carbone cannot render ${template}: ${error}`));
      } else {
        resolve(result);
      }
    });
  });
}

async function report([template, db, sql, out]) {
  fs.writeFileSync(out, await render(template, { rows: query(db, sql) }));
}

async function json([template, dataFile, out]) {
  fs.writeFileSync(out, await render(template, JSON.parse(fs.readFileSync(dataFile, 'utf8'))));
}

// Every customer with their items, read in two queries, then rendered one by one.
async function batch([template, db, outFolder]) {
  const customers = query(db, 'SELECT id, name FROM customers ORDER BY id');
  const items = new Map(customers.map((customer) => [customer.id, []]));
  for (const item of query(db, 'SELECT customer_id, description, qty, price FROM items ' +
                               'ORDER BY customer_id, position')) {
    items.get(item.customer_id).push(item);
  }
  for (const customer of customers) {
    const data = { name: customer.name, items: items.get(customer.id) };
    fs.writeFileSync(path.join(outFolder, `report-${customer.id}.docx`),
                     await render(template, data));
  }
}

async function masterdetail([template, db, customersSql, ordersSql, out]) {
  const customers = customersWithOrders(db, customersSql, ordersSql);
  fs.writeFileSync(out, await render(template, { customers }));
}

const modes = { report, json, batch, masterdetail };
const [mode, ...args] = process.argv.slice(2);
if (!modes[mode]) {
  console.error('usage: carbone-run.js report TEMPLATE DB SQL OUT | json TEMPLATE DATA OUT | ' +
                'batch TEMPLATE DB OUTFOLDER | masterdetail TEMPLATE DB CUSTOMERS_SQL ORDERS_SQL OUT');
  process.exit(2);
}
modes[mode](args).catch((error) => {
  console.error(error.message);
  process.exit(1);
});
